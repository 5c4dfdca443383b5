#pragma once
// Work areas and buffers made straight from sample bytes, independent of the
// program's own writers, and read back with the layout checked.

#include <cstdint>
#include <string>
#include <vector>

// "Creative Voice File", 0x1A, first block at 26, version 0x010A, check 0x1129.
std::vector<uint8_t> standard_header_bytes();
// A complete voice file with one sound-data block.
std::vector<uint8_t> voice_file_bytes(const std::vector<uint8_t>& samples, uint8_t time_constant = 165);
// Write "kopf.tmp" and "daten.tmp" holding these samples; sets sample_count,
// sample_rate (from the time constant, rounded to 100 Hz) and the view and
// marks as the whole-sample view has them, without drawing anything.
void make_work_area(const std::vector<uint8_t>& samples, uint8_t time_constant = 165);
// The samples of "daten.tmp"; fails the test when its layout is not
// consistent (size, length field, terminator, sample_count).
std::vector<uint8_t> work_area_samples();
// Fails the test when "daten.tmp" is not a consistent work area.
void expect_consistent_work_area();
void make_buffer(int number, const std::vector<uint8_t>& samples);
std::vector<uint8_t> buffer_samples(int number);
// View fields and marks as the whole-sample view sets them.
void set_whole_view();
// Marks at these columns, as the mark handlers leave them.
void set_marks(uint16_t mark1_column, uint16_t mark2_column);
// Samples 0, 1, 2, ... wrapping at 256.
std::vector<uint8_t> ramp(std::size_t count);
