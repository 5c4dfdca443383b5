#include "edit/history.h"

#include <algorithm>
#include <utility>

#include "core/editor_state.h"
#include "platform/heap.h"
#include "sound/scratch_store.h"

History history;

namespace {

// The rate and time constant before the operation under way.
HistoryStep state_before;
SessionWriter write_session_record = nullptr;

void take_rates(HistoryStep& step) {
    step.sample_rate = editor.sample_rate;
    step.file_time_constant = editor.file_time_constant;
    step.file_time_constant_rate_hz = editor.file_time_constant_rate_hz;
}

void exchange_rates(HistoryStep& step) {
    std::swap(step.sample_rate, editor.sample_rate);
    std::swap(step.file_time_constant, editor.file_time_constant);
    std::swap(step.file_time_constant_rate_hz, editor.file_time_constant_rate_hz);
}

bool file_in_use(int number) {
    if (history.pending.kind != PendingKind::none && history.pending.step.file == number) return true;
    return std::any_of(history.steps.begin(), history.steps.end(),
                       [number](const HistoryStep& step) { return step.file == number; });
}

// The lowest number no step holds; with every one taken, the oldest step
// gives its own.
uint16_t free_file_number() {
    for (;;) {
        for (int number = 0; number < undo_files; ++number) {
            if (!file_in_use(number)) return static_cast<uint16_t>(number);
        }
        drop_oldest_step();
    }
}

// The steps that could be undone go oldest first; then those that could be
// redone, the farthest first.
std::size_t oldest_step() { return history.cursor > 0 ? 0 : history.steps.size() - 1; }

uint64_t bytes_held(const HistoryStep& step) {
    return static_cast<uint64_t>(std::max<int64_t>(scratch_file_length(undo_file_name(step.file)), 0));
}

bool exists(const std::string& name) { return scratch_name_facts(name).kind != NameKind::missing; }

void mark_under_way(PendingKind kind, const HistoryStep& step, bool undoing = false, uint64_t inode = 0) {
    history.pending = {kind, step, undoing, inode};
    if (history_kept()) write_session_record();
}

void settle() {
    history.pending = {};
    if (history_kept()) write_session_record();
}

void drop_steps_from(std::size_t first) {
    for (std::size_t i = first; i < history.steps.size(); ++i) delete_scratch_file(undo_file_name(history.steps[i].file));
    history.steps.resize(first);
}

// While the work area holds no unsaved change, the cursor stands for the file
// on disk; taken before every step that is made or walked.
void note_saved_position() {
    if (!editor.work_area_changed) history.saved = history.cursor;
}

void add_step(const HistoryStep& step) {
    note_saved_position();
    // The saved work area lay among the steps that could have been redone.
    if (history.saved != no_saved_position && history.saved > history.cursor) history.saved = no_saved_position;
    drop_steps_from(history.cursor);
    history.steps.push_back(step);
    history.cursor = history.steps.size();
}

HistoryStep new_step(StepKind kind) {
    HistoryStep step = state_before;
    step.kind = kind;
    step.file = free_file_number();
    return step;
}

// A range's content from offset on of one file over "daten.tmp" (or into),
// which is then cut to size: that file as the other state had it.
bool put_range_back(const std::string& from, uint64_t offset, uint64_t size, const std::string& into = work_area_file) {
    HeapBlock block = take_block(stream_block);
    return put_kept_bytes_back(from, offset, size, block.get(), stream_block, into);
}

// The bytes of "daten.tmp" from offset on, count of them, into "alt.tmp",
// put on the disk.
bool keep_range(uint64_t offset, uint64_t count) {
    HeapBlock block = take_block(stream_block);
    uint64_t size = 0;
    return keep_work_area_bytes(offset, count, block.get(), stream_block, size) && sync_scratch_file(kept_bytes_file);
}

// The range step's file and "daten.tmp" change contents: what the file held
// is written from its offset on, and what was there goes into the file.
bool exchange_range(HistoryStep& step, bool undoing) {
    const int64_t size = scratch_file_length(work_area_file);
    const int64_t held = scratch_file_length(undo_file_name(step.file));
    if (size < 0 || held < 0 || step.offset > static_cast<uint64_t>(size)) {
        work_files_unreadable();
        return false;
    }
    // Where the sizes differ, the change reached the end: all from the offset.
    const uint64_t current_count =
        step.other_size != static_cast<uint64_t>(size) ? static_cast<uint64_t>(size) - step.offset : static_cast<uint64_t>(held);
    if (!keep_range(step.offset, current_count)) return false;
    HistoryStep after = step;
    after.other_size = static_cast<uint64_t>(size);
    take_rates(after);
    mark_under_way(PendingKind::exchange, after, undoing);
    if (!put_range_back(undo_file_name(step.file), step.offset, step.other_size)) {
        const uint8_t failure = editor.message_code;
        put_range_back(kept_bytes_file, step.offset, static_cast<uint64_t>(size));
        delete_scratch_file(kept_bytes_file);
        editor.message_code = failure;
        settle();
        return false;
    }
    if (!rename_scratch_file(kept_bytes_file, undo_file_name(step.file))) return false;
    sync_scratch_directory();
    exchange_rates(step);
    step.other_size = after.other_size;
    return true;
}

// A whole file (the work area or a buffer's, named current) and the step's
// change places; a side that has no file gives none.
bool exchange_whole(HistoryStep& step, const std::string& current, bool undoing) {
    const std::string held = undo_file_name(step.file);
    const bool current_exists = exists(current);
    HistoryStep after = step;
    after.other_exists = current_exists;
    take_rates(after);
    mark_under_way(PendingKind::exchange, after, undoing, scratch_name_facts(held).inode);
    bool done = true;
    if (current_exists && step.other_exists) {
        done = exchange_scratch_files(current, held);
    } else if (current_exists) {
        done = rename_scratch_file(current, held);
    } else if (step.other_exists) {
        done = rename_scratch_file(held, current);
    }
    if (!done) {
        settle();
        return false;
    }
    sync_scratch_directory();
    exchange_rates(step);
    step.other_exists = current_exists;
    if (step.kind == StepKind::work_area) seal_work_area(work_area_file);
    return true;
}

std::string whole_file_of(const HistoryStep& step) {
    return step.kind == StepKind::buffer ? buffer_file_name(step.buffer) : std::string(work_area_file);
}

bool exchange(HistoryStep& step, bool undoing) {
    editor.message_code = message_none;
    if (step.kind == StepKind::range) return exchange_range(step, undoing);
    return exchange_whole(step, whole_file_of(step), undoing);
}

// Whether an exchange cut off had changed the files: the step's file has
// been given its new content.
bool exchange_happened(const PendingStep& pending, const HistoryStep& before) {
    const std::string held = undo_file_name(before.file);
    if (before.kind == StepKind::range) return !exists(kept_bytes_file);
    const std::string current = whole_file_of(before);
    if (exists(exchange_file)) {
        // Cut off between the three renames: the one that is missing shows how far.
        if (!exists(current)) {
            rename_scratch_file(exchange_file, current);
            return false;
        }
        rename_scratch_file(exchange_file, held);
        return true;
    }
    const bool was_current = pending.step.other_exists;  // current had a file before
    if (was_current && before.other_exists) return scratch_name_facts(current).inode == pending.inode;
    if (was_current) return !exists(current);
    return !exists(held);
}

// An exchange cut off is finished or undone, whichever is nearer: the
// files and the step agree again.
void settle_cut_exchange(const PendingStep& pending) {
    const std::size_t index = pending.undoing ? history.cursor - 1 : history.cursor;
    if (index >= history.steps.size()) return;
    HistoryStep& step = history.steps[index];
    if (!exchange_happened(pending, step)) {
        if (step.kind == StepKind::range) {
            put_range_back(kept_bytes_file, step.offset, pending.step.other_size);
            delete_scratch_file(kept_bytes_file);
        }
        return;
    }
    exchange_rates(step);
    step = pending.step;
    history.cursor = pending.undoing ? index : index + 1;
}

}  // namespace

void keep_history(SessionWriter writer) {
    write_session_record = writer;
    set_buffer_keeper(writer != nullptr ? replace_buffer_keeping_old : nullptr);
    set_space_giver(writer != nullptr ? give_space : nullptr);
    set_load_hook(writer != nullptr ? clear_history : nullptr);
}

bool history_kept() { return write_session_record != nullptr; }

bool undo_available() { return history.cursor > 0; }
bool redo_available() { return history.cursor < history.steps.size(); }

bool at_saved_work_area() {
    if (history.saved == no_saved_position) return false;
    const std::size_t from = std::min(history.cursor, history.saved);
    const std::size_t to = std::max(history.cursor, history.saved);
    return std::all_of(history.steps.begin() + static_cast<std::ptrdiff_t>(from),
                       history.steps.begin() + static_cast<std::ptrdiff_t>(to),
                       [](const HistoryStep& step) { return step.kind == StepKind::buffer; });
}

bool undo_step() {
    if (!undo_available()) return false;
    note_saved_position();
    if (!exchange(history.steps[history.cursor - 1], true)) return false;
    --history.cursor;
    settle();
    return true;
}

bool redo_step() {
    if (!redo_available()) return false;
    note_saved_position();
    if (!exchange(history.steps[history.cursor], false)) return false;
    ++history.cursor;
    settle();
    return true;
}

void clear_history() {
    delete_scratch_file(session_file);
    drop_steps_from(0);
    history = {};
}

bool drop_oldest_step() {
    if (history.steps.empty()) return false;
    const std::size_t dropped = oldest_step();
    // The saved work area was the one before the oldest step, or after the
    // farthest one that could be redone: no position reaches it now.
    const bool undoable = history.cursor > 0;
    const std::size_t lost = undoable ? 0 : history.steps.size();
    if (history.saved == lost) {
        history.saved = no_saved_position;
    } else if (undoable && history.saved != no_saved_position) {
        --history.saved;
    }
    delete_scratch_file(undo_file_name(history.steps[dropped].file));
    history.steps.erase(history.steps.begin() + static_cast<std::ptrdiff_t>(dropped));
    if (history.cursor > 0) --history.cursor;
    return true;
}

bool give_space(uint64_t bytes) {
    uint64_t held = 0;
    for (const HistoryStep& step : history.steps) held += bytes_held(step);
    if (held < bytes) return false;
    uint64_t given = 0;
    while (given < bytes && !history.steps.empty()) {
        given += bytes_held(history.steps[oldest_step()]);
        drop_oldest_step();
    }
    write_session_record();
    return true;
}

void begin_step() { take_rates(state_before); }

void range_under_way(uint64_t offset, uint64_t old_size) {
    HistoryStep step = new_step(StepKind::range);
    step.offset = offset;
    step.other_size = old_size;
    sync_scratch_file(kept_bytes_file);
    mark_under_way(PendingKind::range, step);
}

void range_done() {
    if (history.pending.kind != PendingKind::range) return;
    sync_scratch_file(work_area_file);
    const HistoryStep step = history.pending.step;
    if (!rename_scratch_file(kept_bytes_file, undo_file_name(step.file))) return;
    sync_scratch_directory();
    add_step(step);
    settle();
}

void range_put_back() { settle(); }

bool replace_work_area_keeping_old(const std::string& new_name) {
    // Inside an in-place rewrite the step takes over its file and its kept bytes.
    const bool range_kept = history.pending.kind == PendingKind::range;
    HistoryStep step = range_kept ? history.pending.step : new_step(StepKind::work_area);
    step.kind = StepKind::work_area;
    sync_scratch_file(new_name);
    // What the rewrite grew the old one by goes with it into the step.
    if (range_kept) sync_scratch_file(work_area_file);
    history.pending = {PendingKind::work_area, step, false, 0, range_kept};
    write_session_record();
    // Two renames to free names: a rename over an existing file would make
    // some file systems write the new one out first.
    const auto refused = [&] {
        delete_scratch_file(new_name);
        // The in-place rewrite it was part of puts its own bytes back.
        if (range_kept) {
            history.pending.kind = PendingKind::range;
            history.pending.range_kept = false;
            write_session_record();
        } else {
            settle();
        }
        return false;
    };
    if (!rename_scratch_file(work_area_file, undo_file_name(step.file))) return refused();
    if (!rename_scratch_file(new_name, work_area_file)) {
        rename_scratch_file(undo_file_name(step.file), work_area_file);
        return refused();
    }
    sync_scratch_directory();
    if (range_kept) {
        put_range_back(kept_bytes_file, step.offset, step.other_size, undo_file_name(step.file));
        delete_scratch_file(kept_bytes_file);
    }
    add_step(step);
    settle();
    return true;
}

bool replace_buffer_keeping_old(const std::string& new_name, int number) {
    HistoryStep step = new_step(StepKind::buffer);
    // A recording writes a buffer outside any edit: the rates are those of now.
    take_rates(step);
    step.buffer = static_cast<int16_t>(number);
    const std::string buffer = buffer_file_name(number);
    step.other_exists = exists(buffer);
    sync_scratch_file(new_name);
    mark_under_way(PendingKind::buffer, step);
    if (step.other_exists && !rename_scratch_file(buffer, undo_file_name(step.file))) {
        delete_scratch_file(new_name);
        settle();
        return false;
    }
    if (!rename_scratch_file(new_name, buffer)) {
        if (step.other_exists) rename_scratch_file(undo_file_name(step.file), buffer);
        delete_scratch_file(new_name);
        settle();
        return false;
    }
    sync_scratch_directory();
    add_step(step);
    settle();
    return true;
}

void roll_back_pending_step() {
    // A whole work area being played is under the play file's name.
    if (!exists(work_area_file) && exists(play_file_name)) rename_scratch_file(play_file_name, work_area_file);
    const PendingStep pending = history.pending;
    const HistoryStep& step = pending.step;
    const std::string held = undo_file_name(step.file);
    // An operation cut off leaves the rates it began with (it may have set
    // its new ones before the record was written).
    if (pending.kind != PendingKind::none && pending.kind != PendingKind::exchange) {
        editor.sample_rate = step.sample_rate;
        editor.file_time_constant = step.file_time_constant;
        editor.file_time_constant_rate_hz = step.file_time_constant_rate_hz;
    }
    switch (pending.kind) {
        case PendingKind::none:
            break;
        case PendingKind::range:
            // The old bytes are in "alt.tmp" until the step is made, then in its file.
            put_range_back(exists(kept_bytes_file) ? kept_bytes_file : held, step.offset, step.other_size);
            delete_scratch_file(kept_bytes_file);
            delete_scratch_file(held);
            break;
        case PendingKind::work_area:
            if (exists(held)) {
                delete_scratch_file(work_area_file);
                rename_scratch_file(held, work_area_file);
            }
            if (pending.range_kept && exists(kept_bytes_file)) {
                put_range_back(kept_bytes_file, step.offset, step.other_size);
            }
            break;
        case PendingKind::buffer:
            if (!step.other_exists || exists(held)) delete_scratch_file(buffer_file_name(step.buffer));
            if (step.other_exists && exists(held)) rename_scratch_file(held, buffer_file_name(step.buffer));
            break;
        case PendingKind::exchange:
            // An exchange cut off: the step as it was says where it stands.
            settle_cut_exchange(pending);
            break;
    }
    delete_scratch_file(kept_bytes_file);
    delete_scratch_file(pass_file);
    delete_scratch_file(rebuild_file);
    delete_scratch_file(exchange_file);
    history.pending = {};
    seal_work_area(work_area_file);
}
