#pragma once
// The WAVE file File Save writes: a RIFF header of 44 bytes, then 8-bit
// unsigned mono samples, as the work area holds them, and a pad byte after
// an odd count, as RIFF chunks are of even length. The same header, for
// 32-bit float mono samples, carries the frames of a voice file to the
// browser's decoder. Every byte of the header is written here.

#include <cstdint>
#include <cstdio>

inline constexpr const char* wav_ending = ".wav";
inline constexpr uint64_t wav_header_size = 44;

enum class WavSamples { unsigned_8, float_32 };

// The whole file for count samples.
uint64_t wav_file_size(uint64_t count, WavSamples samples = WavSamples::unsigned_8);
// The header for count samples at this rate (Hz).
void write_wav_header(std::FILE* target, uint64_t count, uint32_t rate_hz,
                      WavSamples samples = WavSamples::unsigned_8);
// The pad byte that ends the data of an odd count, if any.
void write_wav_end(std::FILE* target, uint64_t count);
