#pragma once
// Undo and redo. Every operation that changes the work area or a buffer
// leaves one step: a scratch file "undoNNN.tmp" that holds the other state
// of what it changed, so that undoing a step and redoing it are the same
// exchange of that file's content with the current one:
// - range: the bytes of "daten.tmp" from offset on (as many as the file
//   holds) and the file's size in the other state;
// - work_area: the whole other "daten.tmp";
// - buffer: the other content of a buffer's file, or none.
// Each step also holds the other state's rate and time constant. Steps
// before the cursor are undone next, those from it on redone; a new step
// drops those that could be redone.
//
// Crash safety: before "daten.tmp" or a buffer changes, the session record
// (edit/session_record.h) names the step under way and where its old
// bytes are; a start after a crash puts them back (roll_back_pending_step),
// so that what comes back is never a half-done edit.

#include <cstdint>
#include <string>
#include <vector>

enum class StepKind : uint8_t { range, work_area, buffer };

struct HistoryStep {
    StepKind kind = StepKind::range;
    uint16_t file = 0;           // its undo_file_name
    uint64_t offset = 0;         // range: the first byte of "daten.tmp" it holds
    uint64_t other_size = 0;     // range: the size of "daten.tmp" in the other state
    int16_t buffer = 0;          // buffer: its number
    bool other_exists = true;    // buffer: the other state has the buffer
    int32_t sample_rate = 0;     // the other state's rate and time constant
    uint8_t file_time_constant = 0;
    int32_t file_time_constant_rate_hz = 0;
};

// What is under way between the start of an operation's change and its end.
enum class PendingKind : uint8_t { none, range, work_area, buffer, exchange };
struct PendingStep {
    PendingKind kind = PendingKind::none;
    // An operation's: the step it makes. An exchange's: the step as it will
    // be once exchanged.
    HistoryStep step;
    bool undoing = false;  // exchange: an undo, else a redo
    uint64_t inode = 0;    // exchange of two whole files: the step file's before it
    // work_area: a rebuild inside an in-place rewrite, whose old bytes (from
    // step.offset, of a file of step.other_size bytes) are in "alt.tmp" and
    // go back into the replaced file before it is the step.
    bool range_kept = false;
};

// No cursor position stands for the file on disk any more.
inline constexpr std::size_t no_saved_position = static_cast<std::size_t>(-1);

struct History {
    std::vector<HistoryStep> steps;
    std::size_t cursor = 0;  // steps[0, cursor) can be undone, [cursor, size) redone
    PendingStep pending;
    // The cursor position whose work area the last load or File Save read
    // or wrote: taken while the work area holds no unsaved change, as a step
    // is made or the cursor moves, and kept in step as steps go.
    std::size_t saved = no_saved_position;
};

extern History history;

// The history is kept once start-up hands it the writer of the session
// record (edit/session_record.h), which it calls whenever steps or the step
// under way change; nullptr stops it. Without it every operation ends as it
// always has: the old bytes and the old work area go.
using SessionWriter = void (*)();
void keep_history(SessionWriter writer);
bool history_kept();

bool undo_available();
bool redo_available();
// The work area is the one the last load or File Save read or wrote: the
// cursor stands where it did then, or only buffers' steps lie between.
bool at_saved_work_area();

// Takes back the last step, or does the next one again: the work area or
// the buffer, the rate and time constant come back byte for byte. False,
// with the work area as it was, and a message code when a file could not be
// read or written, or there was nothing to do.
bool undo_step();
bool redo_step();

// A load starts a new history: the steps of the old work area go, and so
// does the session record until the loaded file's is written; the ends and a
// start without recovery clear them with the other scratch files.
void clear_history();
// The oldest step goes, to give its disk space to a new one. False when
// there is none left to drop.
bool drop_oldest_step();
// The oldest steps go until their files held at least bytes; none goes, and
// false, when all of them hold fewer.
bool give_space(uint64_t bytes);

// The edit frame's side. An operation's change begins with the rate and time
// constant before it, then one of:
void begin_step();
// - an in-place rewrite whose old bytes are in "alt.tmp" from offset on,
//   of a file of old_size bytes: recorded as under way;
void range_under_way(uint64_t offset, uint64_t old_size);
// - once it is done, "alt.tmp" becomes the step;
void range_done();
// - a new work area, complete under new_name, takes the place of
//   "daten.tmp", whose old content becomes the step (as it was before the
//   in-place rewrite this rebuild may be part of); false, with everything
//   as it was and message_work_files, when a rename could not be done;
bool replace_work_area_keeping_old(const std::string& new_name);
// - a buffer's new file, complete under new_name, takes the place of the
//   buffer's, whose old content (or none) becomes the step.
bool replace_buffer_keeping_old(const std::string& new_name, int number);
// A failed in-place rewrite was put back: nothing is under way.
void range_put_back();

// At a start that recovers the session: whatever was under way is put back
// as it was before it began.
void roll_back_pending_step();
