#pragma once
// Sound from -1 to 1 brought to 8 bits unsigned with triangular dither from
// a fixed start, so that the same sound always gives the same bytes: the
// conversion as a file loads and the writing of sound a platform decoded
// itself both take their bytes from here.

#include <cstdint>

// The noise's state, from its fixed start at the first sample of a sound.
struct Dither {
    uint32_t state = 0x9E3779B9u;
};

// The next sample of the sound on the 8-bit scale.
uint8_t dithered_sample(float value, Dither& dither);
