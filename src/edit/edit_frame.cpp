#include "edit/edit_frame.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/editor_state.h"
#include "edit/edit_frame_testing.h"
#include "edit/history.h"
#include "edit/sample_rules.h"
#include "platform/disk.h"
#include "platform/heap.h"
#include "sound/scratch_store.h"

uint32_t mark_sample(int column) {
    // The column rule of the waveform view: the single-precision step widened
    // before the product, and the sum truncated toward zero.
    const double sample = static_cast<double>(column) * static_cast<double>(editor.view_step) +
                          static_cast<double>(editor.view_start);
    return static_cast<uint32_t>(sample);
}

SampleRange marked_part() { return {mark_sample(editor.mark1_x), mark_sample(editor.mark2_x)}; }

SampleRange scope_range(uint8_t whole_toggle, SampleRange whole) { return whole_toggle == 1 ? whole : marked_part(); }

SampleRange scope_range(uint8_t whole_toggle) { return scope_range(whole_toggle, {0, editor.sample_count}); }

WorkAreaChange in_place_change(uint32_t start, uint32_t count, uint32_t growth) {
    return {ChangeKind::in_place, start, count, growth, 0};
}

WorkAreaChange new_work_area_change() { return {ChangeKind::new_work_area, 0, 0, 0, 0}; }

WorkAreaChange buffer_change(int16_t number) { return {ChangeKind::buffer, 0, 0, 0, number}; }

namespace {
// The change whose write runs now, nullptr between changes.
const WorkAreaChange* under_way = nullptr;

// Also when the write ends the program midway (a test sees that end).
struct ChangeUnderWay {
    explicit ChangeUnderWay(const WorkAreaChange& change) : outer(under_way) { under_way = &change; }
    ~ChangeUnderWay() { under_way = outer; }
    const WorkAreaChange* outer;
    ChangeUnderWay(const ChangeUnderWay&) = delete;
    ChangeUnderWay& operator=(const ChangeUnderWay&) = delete;
};
}  // namespace

Outcome change_work_area(const WorkAreaChange& change, const ChangeWriter& write) {
    // The rate and time constant before the change, for its undo step.
    if (under_way == nullptr) begin_step();
    const ChangeUnderWay declared(change);
    Outcome outcome = write();
    outcome.change = change.kind;
    return outcome;
}

const WorkAreaChange* change_under_way() { return under_way; }

Outcome outcome_of(Ended ended) { return {ended, static_cast<MessageCode>(editor.message_code), ChangeKind::none}; }

Outcome pass_outcome(bool done) { return outcome_of(done ? Ended::done : Ended::failed); }

bool rebuild_costs_no_more(uint64_t rewritten, uint64_t samples) { return rewritten > samples / 2; }

bool keep_work_area(uint32_t start, uint64_t count, uint8_t* block, uint32_t block_size, KeptWorkArea& kept) {
    kept.offset = work_area_data_offset + uint64_t{start};
    if (!keep_work_area_bytes(kept.offset, count, block, block_size, kept.old_size)) return false;
    kept.held = true;
    if (history_kept()) range_under_way(kept.offset, kept.old_size);
    return true;
}

bool keep_for_undo(uint32_t start, uint64_t count, uint8_t* block, uint32_t block_size, KeptWorkArea& kept) {
    return !history_kept() || keep_work_area(start, count, block, block_size, kept);
}

Outcome end_rewrite(const KeptWorkArea& kept, bool done, uint8_t* block, uint32_t block_size) {
    // The failure's own message stays: the put-back is what it promised.
    const Outcome outcome = pass_outcome(done);
    if (!kept.held) return outcome;
    if (!done) {
        put_kept_bytes_back(kept_bytes_file, kept.offset, kept.old_size, block, block_size);
        if (history_kept()) range_put_back();
    } else if (history_kept()) {
        // The kept bytes become the step that takes the rewrite back.
        range_done();
    }
    delete_scratch_file(kept_bytes_file);
    return outcome;
}

namespace {
// Read count samples at the file's position, change them, and write them back
// over themselves; the stream is left just after them, ready to read again.
// False when they could not all be read or the change's own source failed.
bool change_in_place(std::FILE* file, uint8_t* block, uint32_t count, const BlockChange& change) {
    if (!read_exactly(file, block, count) || !change(block, count)) return false;
    std::fseek(file, -static_cast<long>(count), SEEK_CUR);
    std::fwrite(block, 1, count, file);
    std::fseek(file, 0, SEEK_CUR);
    return true;
}

// The bytes before the range are copied, the range changed on its way to
// the pass file, the rest copied, and the new file takes the place of the
// old one.
bool rebuilt_pass(uint32_t start, uint32_t length, uint8_t* block, uint32_t block_size, const BlockChange& change) {
    std::FILE* source = nullptr;
    std::FILE* target = nullptr;
    if (!open_scratch_files({{&source, work_area_file, "rb"}, {&target, pass_file, "wb"}})) return false;
    give_final_length(target, static_cast<uint64_t>(std::max<int64_t>(open_file_length(source), 0)));
    bool read = copy_bytes(source, target, work_area_data_offset + uint64_t{start}, block, block_size);
    uint32_t remaining = length;
    while (read && remaining > 0) {
        const uint32_t count = std::min(remaining, block_size);
        read = read_exactly(source, block, count) && change(block, count);
        if (read) std::fwrite(block, 1, count, target);
        remaining -= count;
    }
    const uint64_t rest = uint64_t{editor.sample_count} - start - length + 1;  // the terminator too
    read = read && copy_bytes(source, target, rest, block, block_size);
    std::fclose(source);
    return replace_work_area(target, pass_file, read);
}

}  // namespace

Outcome in_place_pass(const WorkAreaChange& change, uint8_t* block, uint32_t block_size,
                      const BlockChange& block_change) {
    return change_work_area(change, [&] {
        const uint32_t start = change.start;
        const uint32_t length = change.count;
        if (change.growth == 0 && rebuild_costs_no_more(length, editor.sample_count)) {
            return pass_outcome(rebuilt_pass(start, length, block, block_size, block_change));
        }
        KeptWorkArea kept;
        if (!keep_work_area(start, length, block, block_size, kept)) return outcome_of(Ended::failed);
        if (change.growth > 0 && !pad_with_silence(change.growth)) return end_rewrite(kept, false, block, block_size);
        std::FILE* file = open_scratch_file(work_area_file, "rb+");
        if (file == nullptr) return end_rewrite(kept, false, block, block_size);
        // The block is the buffer: every read and write is one whole block.
        std::setvbuf(file, nullptr, _IONBF, 0);
        std::fseek(file, static_cast<long>(work_area_data_offset + uint64_t{start}), SEEK_SET);
        uint32_t remaining = length;
        bool read = true;
        while (read && remaining > 0) {
            const uint32_t count = std::min(remaining, block_size);
            read = change_in_place(file, block, count, block_change);
            remaining -= count;
        }
        if (!read) work_files_unreadable();
        const bool written = finish_written_file(file);
        return end_rewrite(kept, read && written, block, block_size);
    });
}

bool pad_with_silence(uint32_t k) {
    // Padding on its own keeps the old terminator, which is all it overwrites.
    if (history_kept() && history.pending.kind == PendingKind::none) {
        HeapBlock block = take_block(16);
        KeptWorkArea kept;
        if (!keep_for_undo(editor.sample_count, 1, block.get(), 16, kept)) return false;
        return end_rewrite(kept, pad_with_silence(k), block.get(), 16).ended == Ended::done;
    }
    std::FILE* file = open_scratch_file(work_area_file, "rb+");
    if (file == nullptr) return false;
    const int64_t old_size = open_file_length(file);
    // The silence starts over the old terminator.
    std::fseek(file, -1, SEEK_END);
    std::array<uint8_t, 4096> silence{};
    silence.fill(silence_value);
    uint32_t remaining = k;
    while (remaining > 0) {
        const uint32_t piece = std::min<uint32_t>(remaining, static_cast<uint32_t>(silence.size()));
        std::fwrite(silence.data(), 1, piece, file);
        remaining -= piece;
    }
    std::fputc(0, file);
    if (!finish_grown_work_area(file, static_cast<uint64_t>(std::max<int64_t>(old_size, 0)))) return false;
    seal_work_area(work_area_file);
    return true;
}

void give_final_length(std::FILE* new_file, uint64_t length) {
    truncate_open_file(new_file, static_cast<int64_t>(length));
}

bool replace_work_area(std::FILE* new_file, const char* name, bool read) {
    if (!history_kept()) {
        if (!install_scratch_file(new_file, name, work_area_file, read)) return false;
        // One rename over the old file: there is never a moment without a work area.
        seal_work_area(work_area_file);
        return true;
    }
    const bool written = finish_written_file(new_file);
    if (!read) work_files_unreadable();
    if (!read || !written || !replace_work_area_keeping_old(name)) {
        delete_scratch_file(name);
        return false;
    }
    seal_work_area(work_area_file);
    return true;
}
