#include "edit/level_ops.h"

#include <algorithm>
#include <array>

#include "core/editor_state.h"
#include "core/screen_hooks.h"
#include "edit/edit_frame.h"
#include "edit/sample_rules.h"
#include "platform/heap.h"

namespace {

constexpr uint32_t level_block = 40000;
constexpr std::size_t level_block_bytes = 40010;
constexpr uint32_t fade_block = 41000;
constexpr std::size_t fade_block_bytes = 41010;
// A whole-sample fade covers this many samples at the start or the end.
constexpr uint32_t fade_span = 5000;

// The change of every byte value, so that a pass is one look-up a sample.
using SampleTable = std::array<uint8_t, 256>;

template <typename Rule>
SampleTable table_of(Rule rule) {
    SampleTable table{};
    for (int v = 0; v < 256; ++v) table[static_cast<std::size_t>(v)] = rule(static_cast<uint8_t>(v));
    return table;
}

SampleTable softened_times(int times) {
    return table_of([times](uint8_t v) {
        for (int i = 0; i < times; ++i) v = soften(v, 1);
        return v;
    });
}

void apply_table(uint8_t* samples, uint32_t count, const SampleTable& table) {
    for (uint32_t i = 0; i < count; ++i) samples[i] = table[samples[i]];
}

// The shape of louder, softer, the filter and silence: every sample of the
// range changes alike. The progress text is shown here, not from the control
// table, once the block is taken, so that a failed block leaves the strip
// untouched; the fades have theirs from the table.
void level_pass(MessageCode progress_code, SampleRange range, const SampleTable& table) {
    HeapBlock block = take_block(level_block_bytes);
    begin_progress(progress_code);
    in_place_pass(range.start, range.length(), block.get(), level_block,
                  [&table](uint8_t* samples, uint32_t count) {
                      apply_table(samples, count, table);
                      return true;
                  });
    block.reset();
    end_progress();
}

// The fade counter: each sample adds 1 to it, and the sample that brings it
// to f or more first steps the level (step_level updates the table) and
// restarts it at 0. Between steps whole runs of samples share one table.
template <typename StepLevel>
void fade_samples(uint8_t* samples, uint32_t count, uint32_t f, uint32_t& counter, StepLevel step_level,
                  const SampleTable& table) {
    uint32_t i = 0;
    while (i < count) {
        if (counter + 1 >= f) {
            counter = 0;
            step_level();
            samples[i] = table[samples[i]];
            ++i;
            continue;
        }
        const uint32_t run = std::min(count - i, f - 1 - counter);
        apply_table(samples + i, run, table);
        counter += run;
        i += run;
    }
}

}  // namespace

void volume_up() {
    const int k = editor.volume_up_setting;
    level_pass(progress_volume_up, scope_range(editor.volume_up_whole),
               table_of([k](uint8_t v) { return louden(v, k); }));
}

void volume_down() {
    const int k = editor.volume_down_setting;
    level_pass(progress_volume_down, scope_range(editor.volume_down_whole),
               table_of([k](uint8_t v) { return soften(v, k); }));
}

void noise_filter() {
    const int lowest = 126 - editor.low_pass_setting;
    const int highest = 128 + editor.low_pass_setting;
    level_pass(progress_noise_filter, scope_range(editor.filter_whole), table_of([=](uint8_t v) {
                   return v >= lowest && v <= highest ? silence_value : v;
               }));
}

void silence_part() {
    level_pass(progress_silence, marked_part(), table_of([](uint8_t) { return silence_value; }));
}

void fade_in() {
    HeapBlock block = take_block(fade_block_bytes);
    const SampleRange range =
        editor.fade_in_whole == 1 ? SampleRange{0, std::min(fade_span, editor.sample_count)} : marked_part();
    const uint32_t f = range.length() / 6;
    // The last sixth of the range is never visited.
    const uint32_t n = range.length() - f;
    int level = 5;
    uint32_t counter = 0;
    SampleTable table = softened_times(level - 1);
    in_place_pass(range.start, n, block.get(), fade_block, [&](uint8_t* samples, uint32_t count) {
        fade_samples(samples, count, f, counter, [&] {
            --level;
            if (level < 2) level = 0;
            table = softened_times(std::max(level - 1, 0));
        }, table);
        return true;
    });
    block.reset();
}

void fade_out() {
    HeapBlock block = take_block(fade_block_bytes);
    const uint32_t total = editor.sample_count;
    const SampleRange range = editor.fade_out_whole == 1
                                  ? SampleRange{total < fade_span ? 0 : total - fade_span, total}
                                  : marked_part();
    const uint32_t f = range.length() / 6;
    // The first sixth of the range is skipped.
    const uint32_t n = range.length() - f;
    int level = 1;
    uint32_t counter = 0;
    SampleTable table = softened_times(level);
    in_place_pass(range.start + f, n, block.get(), fade_block, [&](uint8_t* samples, uint32_t count) {
        fade_samples(samples, count, f, counter, [&] {
            ++level;
            table = softened_times(level);
        }, table);
        return true;
    });
    block.reset();
}
