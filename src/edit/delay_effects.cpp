#include "edit/delay_effects.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/editor_state.h"
#include "core/screen_hooks.h"
#include "edit/edit_frame.h"
#include "edit/sample_rules.h"
#include "platform/heap.h"
#include "sound/scratch_store.h"

namespace {

constexpr uint16_t echo_delay = 3200;
constexpr uint16_t room_delay = 900;
constexpr uint32_t window_samples = 21000;
constexpr std::size_t window_block_bytes = 21010;
// Windows shorter than this on a part are not worth a pass.
constexpr uint32_t shortest_part_window = 1000;

// The level of the delayed copy in quarters, 1 to 4, from the setup of the
// effect that uses this delay.
int intensity_for(uint16_t delay) {
    if (delay == echo_delay) return editor.echo_intensity;
    if (delay == room_delay) return editor.room_intensity;
    return editor.hall_intensity;
}

// The effect over [base, base + w), window by window from the end toward the
// start, so that every partner is read before it is changed. A window
// changes all but its lowest delay samples, which are only partners there;
// they are kept in memory and become the top of the next window, changed by
// partners below them. So every sample is read once and written once.
bool delay_windows(uint32_t base, uint32_t w, uint16_t delay, uint8_t* in, uint8_t* out) {
    const int k = intensity_for(delay);
    std::FILE* file = open_scratch_file(work_area_file, "rb+");
    if (file == nullptr) return false;
    // The windows are the buffer: every read and write is one whole window.
    std::setvbuf(file, nullptr, _IONBF, 0);
    const long first = static_cast<long>(work_area_data_offset + uint64_t{base});
    uint32_t top = w;
    uint32_t carried = 0;
    bool read = true;
    while (top > delay) {
        const uint32_t count = std::min(window_samples, top);
        const uint32_t fresh = count - carried;
        const long offset = first + static_cast<long>(top - count);
        std::memmove(in + fresh, in, carried);
        std::fseek(file, offset, SEEK_SET);
        if (!read_exactly(file, in, fresh)) {
            read = false;
            break;
        }
        mix_pairs(out, in + delay, in, count - delay, k);
        std::fseek(file, offset + delay, SEEK_SET);
        std::fwrite(out, 1, count - delay, file);
        carried = delay;
        top -= count - delay;
    }
    if (!read) work_files_unreadable();
    return finish_written_file(file) && read;
}

// The delay over [base, base + w), after the work area grew by padding
// samples of silence for it to reach into; the work area as it was when
// anything failed.
void delay_rewrite(uint32_t base, uint32_t w, uint32_t padding, uint16_t delay, uint8_t* a, uint8_t* b) {
    KeptWorkArea kept;
    if (!keep_work_area(base, w, a, window_samples, kept)) return;
    const bool done = (padding == 0 || pad_with_silence(padding)) && delay_windows(base, w, delay, a, b);
    end_rewrite(kept, done, a, window_samples);
}

}  // namespace

// Both redraw the whole sample themselves, not from the control table: a
// part too short for the windows ends with neither a redraw nor a message,
// and a pass that could not open the work area still redraws.
void delay_effect_whole(uint16_t delay) {
    // The last sound is followed by its delayed copy, so the work area grows.
    if (!growth_allowed(uint64_t{editor.sample_count} + delay)) return;
    HeapBlock a = take_block(window_block_bytes);
    HeapBlock b = take_block(window_block_bytes);
    const uint32_t w = editor.sample_count;
    delay_rewrite(0, w + delay, delay, delay, a.get(), b.get());
    a.reset();
    b.reset();
    redraw_whole_sample();
}

void delay_effect_part(uint16_t delay) {
    const SampleRange part = marked_part();
    // Exactly delay samples must follow mark 2 to take the part's delayed end.
    const uint32_t following = editor.sample_count - part.end;
    const uint32_t padding = following < delay ? delay - following : 0;
    if (padding > 0 && !growth_allowed(uint64_t{editor.sample_count} + padding)) return;
    HeapBlock a = take_block(window_block_bytes);
    HeapBlock b = take_block(window_block_bytes);
    const uint32_t w = part.length() + delay;
    if (w < shortest_part_window) {
        if (padding > 0) pad_with_silence(padding);
        return;
    }
    delay_rewrite(part.start, w, padding, delay, a.get(), b.get());
    a.reset();
    b.reset();
    redraw_whole_sample();
}
