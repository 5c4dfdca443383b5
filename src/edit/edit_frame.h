#pragma once
// What every editing operation shares: the marked part as a sample range,
// the scope toggles, the declaration of what an operation changes, the pass
// shapes over "daten.tmp", and padding.

#include <cstdint>
#include <cstdio>
#include <functional>

#include "edit/outcome.h"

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
// The scope's whole when the toggle is 1, else the marked part; the whole
// is [0, sample_count) unless named.
SampleRange scope_range(uint8_t whole_toggle, SampleRange whole);
SampleRange scope_range(uint8_t whole_toggle);

// What an operation is about to change, declared before it writes anything.
struct WorkAreaChange {
    ChangeKind kind = ChangeKind::none;
    uint32_t start = 0;   // in_place: the first sample rewritten
    uint32_t count = 0;   // in_place: how many from start on, grown ones among them
    uint32_t growth = 0;  // in_place: samples of silence the work area first grows by
    int16_t buffer = 0;   // buffer: its number
};
WorkAreaChange in_place_change(uint32_t start, uint32_t count, uint32_t growth = 0);
WorkAreaChange new_work_area_change();
WorkAreaChange buffer_change(int16_t number);

// The one entry point of every write to the work area or to a buffer: the
// change is declared, then write runs it, one change at a time. What writes
// below (keep_work_area and end_rewrite, pad_with_silence,
// replace_work_area) and every scratch file an operation opens to write are
// used only within a write; in_place_pass declares its own change. This is
// the one place that knows what is about to change before it does. The
// outcome is write's, with the kind of change declared.
using ChangeWriter = std::function<Outcome()>;
Outcome change_work_area(const WorkAreaChange& change, const ChangeWriter& write);

// Ended so, with the message the scratch store left in message_code for a
// refusal or failure it reported (none when it reported nothing).
Outcome outcome_of(Ended ended);
// done, or failed with the scratch store's message.
Outcome pass_outcome(bool done);

// What an in-place rewrite of the work area needs to go back: the file
// offset from which the old bytes are kept in "alt.tmp", and the old size.
struct KeptWorkArea {
    uint64_t offset = 0;
    uint64_t old_size = 0;
    bool held = false;  // the bytes are in "alt.tmp"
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
// For a write that puts itself back when it fails (an append): its old
// bytes are kept as keep_work_area keeps them only while the undo history is
// kept, which needs them; otherwise nothing is kept and the answer is true.
bool keep_for_undo(uint32_t start, uint64_t count, uint8_t* block, uint32_t block_size, KeptWorkArea& kept);
// The end of the rewrite: when it was done (every read and write went), the
// kept bytes are dropped. Otherwise they are put back, the work area is cut
// to its old size and sealed again, as it was before the rewrite: failed,
// with the message of what failed, not of the putting back.
Outcome end_rewrite(const KeptWorkArea& kept, bool done, uint8_t* block, uint32_t block_size);

// Changes a block of count samples in place; false when a source the
// change reads besides the work area could not be read.
using BlockChange = std::function<bool(uint8_t* samples, uint32_t count)>;
// An in_place change as one pass, declared and written: over [start, start
// + count) blocks of block_size samples are read, changed and written back
// over themselves, their old bytes kept first; a range of more than half the
// work area is rewritten through the pass file instead, which costs no more.
// With growth, the work area first grows by that many samples of silence
// (and a new terminator), for the range to reach into. done, or failed with
// the work area as it was when anything could not be read or written.
Outcome in_place_pass(const WorkAreaChange& change, uint8_t* block, uint32_t block_size,
                      const BlockChange& block_change);

// Append k samples of silence and a new terminator, then seal. False, with
// message_disk_full and the work area as it was, when the disk filled.
bool pad_with_silence(uint32_t k);

// A rebuild's new file is given its whole length before the first write.
// The browser's files in memory otherwise grow an eighth at a time, each
// time copied whole into larger storage, or, written from the end, are
// copied for the last bytes; no file system reserves room for it, so a full
// disk still fails the writes.
void give_final_length(std::FILE* new_file, uint64_t length);

// The end of a rebuild pass that wrote the new work area through new_file
// under this name: the file is finished, and when it is complete and its
// sources were read (read) it takes the place of "daten.tmp" by one rename
// over it and is sealed. Otherwise it is deleted and "daten.tmp" stays as it
// was: false, message_work_files_unreadable or message_disk_full
// (message_work_files when the rename could not be done).
bool replace_work_area(std::FILE* new_file, const char* name, bool read);
