#include "edit/delay_effects.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/editor_state.h"
#include "edit/edit_frame.h"
#include "edit/sample_rules.h"
#include "platform/disk.h"
#include "platform/heap.h"
#include "sound/scratch_store.h"

namespace {

constexpr uint32_t window_samples = 21000;
constexpr std::size_t window_block_bytes = 21010;
// Windows shorter than this on a part are not worth a pass.
constexpr uint32_t shortest_part_window = 1000;

// The effect over [base, base + w), window by window from the end toward the
// start, so that every partner is read before it is changed. A window
// changes all but its lowest delay samples, which are only partners there;
// they are kept in memory and become the top of the next window, changed by
// partners below them. So every sample is read once and written once. The
// windows are read from source and written to target at the same offsets:
// the work area itself, or a new file that takes its place. False, with its
// message, when a read or a write failed.
bool delay_windows(std::FILE* source, std::FILE* target, uint32_t base, uint32_t w, uint16_t delay, int k,
                   uint8_t* in, uint8_t* out) {
    const long first = static_cast<long>(work_area_data_offset + uint64_t{base});
    uint32_t top = w;
    uint32_t carried = 0;
    while (top > delay) {
        const uint32_t count = std::min(window_samples, top);
        const uint32_t fresh = count - carried;
        const long offset = first + static_cast<long>(top - count);
        std::memmove(in + fresh, in, carried);
        std::fseek(source, offset, SEEK_SET);
        if (!read_exactly(source, in, fresh)) {
            work_files_unreadable();
            return false;
        }
        mix_pairs(out, in + delay, in, count - delay, k);
        std::fseek(target, offset + delay, SEEK_SET);
        std::fwrite(out, 1, count - delay, target);
        carried = delay;
        top -= count - delay;
    }
    return true;
}

bool delay_in_place(uint32_t base, uint32_t w, uint16_t delay, int k, uint8_t* a, uint8_t* b) {
    std::FILE* file = open_scratch_file(work_area_file, "rb+");
    if (file == nullptr) return false;
    // The windows are the buffer: every read and write is one whole window.
    std::setvbuf(file, nullptr, _IONBF, 0);
    const bool read = delay_windows(file, file, base, w, delay, k, a, b);
    return finish_written_file(file) && read;
}

// Most of the work area is rebuilt, which costs no more: what lies before
// the windows' writes and after them is copied around them.
bool delay_rebuilt(uint32_t base, uint32_t w, uint16_t delay, int k, uint8_t* a, uint8_t* b) {
    std::FILE* source = nullptr;
    std::FILE* target = nullptr;
    if (!open_scratch_files({{&source, work_area_file, "rb"}, {&target, pass_file, "wb"}})) return false;
    std::setvbuf(source, nullptr, _IONBF, 0);
    std::setvbuf(target, nullptr, _IONBF, 0);
    const uint64_t windows_end = work_area_data_offset + uint64_t{base} + w;
    const uint64_t size = static_cast<uint64_t>(std::max<int64_t>(open_file_length(source), 0));
    give_final_length(target, size);
    bool read = copy_bytes(source, target, work_area_data_offset + uint64_t{base} + delay, a, window_samples) &&
                delay_windows(source, target, base, w, delay, k, a, b);
    if (read && size > windows_end) {
        std::fseek(source, static_cast<long>(windows_end), SEEK_SET);
        std::fseek(target, static_cast<long>(windows_end), SEEK_SET);
        read = copy_bytes(source, target, size - windows_end, a, window_samples);
    }
    std::fclose(source);
    return replace_work_area(target, pass_file, read);
}

// The delay over [base, base + w) of an in_place change, after the work
// area grew by its growth for the windows to reach into; the work area as it
// was when anything failed. In place, the old bytes of the range are kept
// first; a rebuild keeps only the old terminator, for the padding to be
// taken back.
Outcome delay_rewrite(const WorkAreaChange& change, uint16_t delay, int k, uint8_t* a, uint8_t* b) {
    return change_work_area(change, [&] {
        const uint32_t base = change.start;
        const uint32_t w = change.count;
        const bool rebuild = rebuild_costs_no_more(w, uint64_t{editor.sample_count} + change.growth);
        KeptWorkArea kept;
        const bool kept_bytes = rebuild ? keep_work_area(editor.sample_count, 1, a, window_samples, kept)
                                        : keep_work_area(base, w, a, window_samples, kept);
        if (!kept_bytes) return outcome_of(Ended::failed);
        bool done = change.growth == 0 || pad_with_silence(change.growth);
        if (done) done = rebuild ? delay_rebuilt(base, w, delay, k, a, b) : delay_in_place(base, w, delay, k, a, b);
        return end_rewrite(kept, done, a, window_samples);
    });
}

}  // namespace

Outcome delay_effect_whole(uint16_t delay, int quarters) {
    // The last sound is followed by its delayed copy, so the work area grows.
    if (!growth_allowed(uint64_t{editor.sample_count} + delay)) return outcome_of(Ended::refused);
    HeapBlock a = take_block(window_block_bytes);
    HeapBlock b = take_block(window_block_bytes);
    const uint32_t w = editor.sample_count;
    return delay_rewrite(in_place_change(0, w + delay, delay), delay, quarters, a.get(), b.get());
}

Outcome delay_effect_part(SampleRange part, uint16_t delay, int quarters) {
    // Exactly delay samples must follow mark 2 to take the part's delayed end.
    const uint32_t following = editor.sample_count - part.end;
    const uint32_t padding = following < delay ? delay - following : 0;
    if (padding > 0 && !growth_allowed(uint64_t{editor.sample_count} + padding)) return outcome_of(Ended::refused);
    HeapBlock a = take_block(window_block_bytes);
    HeapBlock b = take_block(window_block_bytes);
    const uint32_t w = part.length() + delay;
    if (w < shortest_part_window) {
        // The effect has nothing to do, but the part still gets the silence
        // after it, and the message when that could not be written.
        if (padding == 0) return outcome_of(Ended::nothing_to_do);
        Outcome padded = change_work_area(in_place_change(editor.sample_count, 0, padding),
                                          [padding] { return pass_outcome(pad_with_silence(padding)); });
        padded.ended = Ended::nothing_to_do;
        return padded;
    }
    return delay_rewrite(in_place_change(part.start, w, padding), delay, quarters, a.get(), b.get());
}
