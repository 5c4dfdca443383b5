#include "edit/delay_effects.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "app/editor_state.h"
#include "edit/edit_frame.h"
#include "edit/sample_rules.h"
#include "platform/heap.h"
#include "sound/scratch_store.h"
#include "ui/wave_view.h"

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

// The new value of a sample for every pair (sample, delayed partner), indexed
// sample * 256 + partner, so that the window loop is one look-up a sample.
using EffectTable = std::array<uint8_t, 256 * 256>;

void build_effect_table(EffectTable& table, int k) {
    for (int sample = 0; sample < 256; ++sample) {
        const uint8_t halved = halve(static_cast<uint8_t>(sample));
        for (int partner = 0; partner < 256; ++partner) {
            const uint8_t delayed = static_cast<uint8_t>(partner);
            const uint8_t y = k == 4 ? delayed : soften(delayed, 4 - k);
            table[static_cast<std::size_t>(sample * 256 + partner)] = combine(halved, y);
        }
    }
}

// One window of count samples at file offset: its first delay samples go back
// unchanged, every later one takes its partner delay samples before it.
void treat_window(std::FILE* file, long offset, uint32_t count, uint16_t delay, uint8_t* a, uint8_t* b,
                  const EffectTable& table) {
    std::fseek(file, offset, SEEK_SET);
    const uint32_t got = static_cast<uint32_t>(std::fread(a, 1, count, file));
    std::memcpy(b, a, got);
    for (uint32_t j = delay; j < got; ++j) {
        a[j] = table[static_cast<std::size_t>(b[j]) << 8 | b[j - delay]];
    }
    std::fseek(file, offset, SEEK_SET);
    std::fwrite(a, 1, got, file);
}

// The effect over [base, base + w), window by window from the end toward the
// start, so that every partner is read before it is changed. Windows overlap
// by delay samples: the lowest of one window are treated in the next.
void delay_windows(uint32_t base, uint32_t w, uint16_t delay, uint8_t* a, uint8_t* b) {
    EffectTable table{};
    build_effect_table(table, intensity_for(delay));
    std::FILE* file = open_scratch_file(work_area_file, "rb+");
    if (file == nullptr) return;
    // The windows are the buffer: every read and write is one whole window.
    std::setvbuf(file, nullptr, _IONBF, 0);
    const long first = static_cast<long>(work_area_data_offset + uint64_t{base});
    uint32_t top = w;
    while (top > window_samples) {
        treat_window(file, first + static_cast<long>(top - window_samples), window_samples, delay, a, b, table);
        top -= window_samples - delay;
    }
    if (top > delay) treat_window(file, first, top, delay, a, b, table);
    finish_written_file(file);
}

}  // namespace

void delay_effect_whole(uint16_t delay) {
    // The last sound is followed by its delayed copy, so the work area grows.
    if (!growth_allowed(uint64_t{editor.sample_count} + delay)) return;
    HeapBlock a = take_block(window_block_bytes);
    HeapBlock b = take_block(window_block_bytes);
    if (!pad_with_silence(delay)) return;
    delay_windows(0, editor.sample_count, delay, a.get(), b.get());
    a.reset();
    b.reset();
    show_whole_sample();
}

void delay_effect_part(uint16_t delay) {
    const SampleRange part = marked_part();
    // Exactly delay samples must follow mark 2 to take the part's delayed end.
    const uint32_t following = editor.sample_count - part.end;
    const uint32_t padding = following < delay ? delay - following : 0;
    if (padding > 0 && !growth_allowed(uint64_t{editor.sample_count} + padding)) return;
    HeapBlock a = take_block(window_block_bytes);
    HeapBlock b = take_block(window_block_bytes);
    if (padding > 0 && !pad_with_silence(padding)) return;
    const uint32_t w = part.length() + delay;
    if (w < shortest_part_window) return;
    delay_windows(part.start, w, delay, a.get(), b.get());
    a.reset();
    b.reset();
    show_whole_sample();
}
