#pragma once
// Sound that the platform decoded with decoders of its own (a browser tab's:
// platform/decoded_sounds.h), written as a plain 8-bit mono voice file that
// the editor loads as it is: the editor's own header, the sound-data blocks
// File Save writes, and the bytes of the same dither as a conversion on
// load, so that the same frames give the same samples as there.

#include <cstdint>
#include <string>

#include "platform/decoded_sounds.h"

// The rate to decode at: the true rate of the time constant a conversion on
// load goes to now.
int32_t decoding_rate_hz();
// The frames, at the true rate of a time constant, as STEM.VOC in
// directory, STEM being source_name without its ending, or as the first
// free of STEM-2.VOC, STEM-3.VOC, ...: never over anything that is there.
// The name written, or "" with nothing left when the file could not be
// made or written, the source gave fewer frames, or no time constant gives
// the rate.
std::string write_decoded_voice_file(const std::string& directory, const std::string& source_name, int32_t rate_hz,
                                     uint64_t frames, const FrameSource& source);
// A voice file of stereo or newer blocks in directory, its frames averaged
// to mono, as a WAVE file of 32-bit float samples at its own rate under
// wave_name beside it, for a decoder that resamples what it decodes. False,
// with nothing of it left, for a voice file that loads as it is (or that
// is no voice file), or one that could not be read, or written.
bool write_voice_as_wave(const std::string& directory, const std::string& voice_name, const std::string& wave_name);
