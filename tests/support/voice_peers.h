#pragma once
// Voice files written and read by tools nobody here wrote (sox, ffmpeg), for
// round trips compared byte for byte. Each returns false (or an empty
// result) when the tool is missing or fails; tests skip on that.

#include <cstdint>
#include <string>
#include <vector>

// sox: 8-bit unsigned mono sine, no dither, one sound-data block.
bool sox_write_voice(const std::string& path, int rate_hz, double seconds);
// ffmpeg: 8-bit unsigned mono sine, a sound-data block and continuation blocks.
bool ffmpeg_write_voice(const std::string& path, int rate_hz, double seconds);
// ffmpeg's default voice output: 16-bit samples in the newer block type 9.
bool ffmpeg_write_default_voice(const std::string& path, int rate_hz, double seconds);
// The samples each tool reads from a voice file, as raw unsigned 8-bit bytes.
bool sox_read_samples(const std::string& path, std::vector<uint8_t>& samples);
bool ffmpeg_read_samples(const std::string& path, std::vector<uint8_t>& samples);
