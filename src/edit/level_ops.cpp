#include "edit/level_ops.h"

#include <algorithm>

#include "core/editor_state.h"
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

// A fade's level softens its samples so many times over, each time by one
// quarter: the block rule, vectorised, run that many times over samples
// that stay in the cache is cheaper than a look-up a sample.
void soften_times(uint8_t* samples, uint32_t count, int times) {
    for (int i = 0; i < times; ++i) soften_block(samples, count, 1);
}

// The shape of louder, softer, the filter and silence: every sample of the
// range changes alike, a block at a time by the rule's block form.
template <typename BlockRule>
Outcome level_pass(SampleRange range, BlockRule rule) {
    HeapBlock block = take_block(level_block_bytes);
    return in_place_pass(in_place_change(range.start, range.length()), block.get(), level_block,
                         [rule](uint8_t* samples, uint32_t count) {
                             rule(samples, count);
                             return true;
                         });
}

// The fade counter: each sample adds 1 to it, and the sample that brings it
// to f or more first steps the level (step_level changes times) and
// restarts it at 0. Between steps whole runs of samples are softened alike.
template <typename StepLevel>
void fade_samples(uint8_t* samples, uint32_t count, uint32_t f, uint32_t& counter, StepLevel step_level,
                  const int& times) {
    uint32_t i = 0;
    while (i < count) {
        if (counter + 1 >= f) {
            counter = 0;
            step_level();
            soften_times(samples + i, 1, times);
            ++i;
            continue;
        }
        const uint32_t run = std::min(count - i, f - 1 - counter);
        soften_times(samples + i, run, times);
        counter += run;
        i += run;
    }
}

}  // namespace

Outcome volume_up(SampleRange range, int quarters) {
    return level_pass(range, [quarters](uint8_t* samples, uint32_t count) { louden_block(samples, count, quarters); });
}

Outcome volume_down(SampleRange range, int quarters) {
    return level_pass(range, [quarters](uint8_t* samples, uint32_t count) { soften_block(samples, count, quarters); });
}

Outcome noise_filter(SampleRange range, int width) {
    return level_pass(range, [width](uint8_t* samples, uint32_t count) { filter_block(samples, count, width); });
}

Outcome silence_part(SampleRange range) { return level_pass(range, silence_block); }

SampleRange fade_in_whole_range() { return {0, std::min(fade_span, editor.sample_count)}; }

SampleRange fade_out_whole_range() {
    const uint32_t total = editor.sample_count;
    return {total < fade_span ? 0 : total - fade_span, total};
}

Outcome fade_in(SampleRange range) {
    HeapBlock block = take_block(fade_block_bytes);
    const uint32_t f = range.length() / 6;
    // The last sixth of the range is never visited.
    const uint32_t n = range.length() - f;
    // Softened four times over at first, one time less at each step.
    int times = 4;
    uint32_t counter = 0;
    return in_place_pass(in_place_change(range.start, n), block.get(), fade_block,
                         [&](uint8_t* samples, uint32_t count) {
                             fade_samples(samples, count, f, counter, [&] { times = std::max(times - 1, 0); }, times);
                             return true;
                         });
}

Outcome fade_out(SampleRange range) {
    HeapBlock block = take_block(fade_block_bytes);
    const uint32_t f = range.length() / 6;
    // The first sixth of the range is skipped.
    const uint32_t n = range.length() - f;
    // Softened once at first, one time more at each step.
    int times = 1;
    uint32_t counter = 0;
    return in_place_pass(in_place_change(range.start + f, n), block.get(), fade_block,
                         [&](uint8_t* samples, uint32_t count) {
                             fade_samples(samples, count, f, counter, [&] { ++times; }, times);
                             return true;
                         });
}
