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
// (at least stream_block bytes).
void write_sam_samples(std::FILE* source, std::FILE* target, uint64_t count, uint8_t* block);

// Turn the ".sam" file at editor.file_path into "kopf.tmp" and "daten.tmp":
// the editor's own voice header in both, one sound block at the time
// constant of sample_rate, the samples and the terminator. As a voice file's
// load, it keeps the old work area, header and rate and returns false with
// message_disk_full when the disk fills, message_unreadable when the file cannot
// be read.
bool load_sam_file();
