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

// What an in-place rewrite of the work area needs to go back: the file
// offset from which the old bytes are kept in "alt.tmp", and the old size.
struct KeptWorkArea {
    uint64_t offset = 0;
    uint64_t old_size = 0;
};
// Whether a rewrite of this many of the work area's samples (its length
// with any padding) costs no more as a rebuild through the pass file than in
// place with the old bytes kept: when it is more than half of them.
bool rebuild_costs_no_more(uint64_t rewritten, uint64_t samples);

// Before an in-place rewrite of the samples from start on, count of them:
// their old bytes (those up to the old end, the terminator included) go to
// "alt.tmp". False, with nothing changed, when the work area cannot be read
// (message_work_files_unreadable) or the copy not written (message_disk_full).
bool keep_work_area(uint32_t start, uint64_t count, uint8_t* block, uint32_t block_size, KeptWorkArea& kept);
// The end of the rewrite: when it was done (every read and write went), the
// kept bytes are dropped. Otherwise they are put back, the work area is cut
// to its old size and sealed again, as it was before the rewrite, and the
// message of what failed stays: false.
bool end_rewrite(const KeptWorkArea& kept, bool done, uint8_t* block, uint32_t block_size);

// Changes a block of count samples in place; false when a source the
// change reads besides the work area could not be read.
using BlockChange = std::function<bool(uint8_t* samples, uint32_t count)>;
// In-place pass over [start, start + length): blocks of block_size samples
// are read, changed and written back over themselves, their old bytes kept
// first; a range of more than half the work area is rewritten through the
// pass file instead, which costs no more. With padding, the work area first
// grows by that many samples of silence (and a new terminator), for the
// range to reach into. False, with the work area as it was, when anything
// could not be read or written.
bool in_place_pass(uint32_t start, uint32_t length, uint8_t* block, uint32_t block_size,
                   const BlockChange& change, uint32_t padding = 0);

// Append k samples of silence and a new terminator, then seal. False, with
// message_disk_full and the work area as it was, when the disk filled.
bool pad_with_silence(uint32_t k);

// The end of a rebuild pass that wrote the new work area through new_file
// under this name: the file is finished, and when it is complete and its
// sources were read (read) it takes the place of "daten.tmp" by one rename
// over it and is sealed. Otherwise it is deleted and "daten.tmp" stays as it
// was: false, message_work_files_unreadable or message_disk_full
// (message_work_files when the rename could not be done).
bool replace_work_area(std::FILE* new_file, const char* name, bool read);
