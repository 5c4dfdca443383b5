#pragma once
// The ".sam" sample file: raw signed 8-bit mono samples, no header, no rate.
// The editor's unsigned sample s is stored as s - 128 modulo 256 (128 becomes
// 0, 0 becomes 0x80). Every byte rule of the format is here.

#include <cstdint>
#include <cstdio>

inline constexpr const char* sam_ending = ".sam";
// A ".sam" file brings no rate: loading one keeps the editor's, or takes
// this one when no file has been loaded yet.
inline constexpr int32_t sam_default_rate_hz = 11000;

uint8_t sam_value_from_sample(uint8_t sample);
uint8_t sample_from_sam_value(uint8_t value);

// Copy count samples from source to target as ".sam" values, through block
// (at least stream_block bytes). False when the source gave fewer.
bool write_sam_samples(std::FILE* source, std::FILE* target, uint64_t count, uint8_t* block);
// The other way: count ".sam" values from source to target as samples.
bool read_sam_samples(std::FILE* source, std::FILE* target, uint64_t count, uint8_t* block);
