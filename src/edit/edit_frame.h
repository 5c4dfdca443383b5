#pragma once
// What every editing operation shares: the marked part as a sample range,
// the scope toggles, the pass shapes over "daten.tmp", and padding.

#include <cstdint>
#include <cstdio>
#include <functional>

// Sample under screen column x: trunc(x * view_step + view_start) in double
// precision with the single-precision view_step.
uint32_t mark_sample(int column);

struct SampleRange {
    uint32_t start = 0;
    uint32_t end = 0;
    uint32_t length() const { return end - start; }
};

// [m1, m2) of the two marks.
SampleRange marked_part();
// [0, sample_count) when the toggle is 1, else the marked part.
SampleRange scope_range(uint8_t whole_toggle);

using BlockChange = std::function<void(uint8_t* samples, uint32_t count)>;
// In-place pass over [start, start + length): blocks of block_size samples
// are read, changed and written back over themselves.
void in_place_pass(uint32_t start, uint32_t length, uint8_t* block, uint32_t block_size,
                   const BlockChange& change);

// Append k samples of silence and a new terminator, then seal. False, with
// message_disk_full and the work area as it was, when the disk filled.
bool pad_with_silence(uint32_t k);

// The end of a rebuild pass that wrote the new work area through new_file
// under this name: the file is finished, and when it is complete it takes the
// place of "daten.tmp" by one rename over it and is sealed. When a write to it
// failed it is deleted and "daten.tmp" stays as it was: false, message_disk_full
// (message_work_files when the rename could not be done).
bool replace_work_area(std::FILE* new_file, const char* name);
