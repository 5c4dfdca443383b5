#include "sound/dither.h"

#include <algorithm>
#include <cmath>

namespace {

// xorshift32: a uniform number from 0 to 1.
float next_uniform(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state >> 8) * (1.0f / 16777216.0f);
}

}  // namespace

// One step of the 8-bit scale is 1/128; the difference of two uniform
// numbers is triangular noise of one step either way, which leaves no
// distortion that follows the signal.
uint8_t dithered_sample(float value, Dither& dither) {
    const float noise = next_uniform(dither.state) - next_uniform(dither.state);
    // A value that is no number (a damaged float file) is silence.
    const float sound = std::isnan(value) ? 0.0f : value;
    const float level = std::floor(sound * 128.0f + 128.0f + noise + 0.5f);
    return static_cast<uint8_t>(std::clamp(level, 0.0f, 255.0f));
}
