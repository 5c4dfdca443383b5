/*
 * Runs speeding up, slowing down and packing on small work areas and compares the outcome with the
 * same rules written out on plain vectors. Most tests place a part between two fixed runs of
 * noise, mark it, run one speed change and compare the whole work area, so samples outside the
 * part are checked too. Results worked out by hand come first, then tables of lengths around the
 * block borders. The remaining tests cover the longest work area, failing heap blocks, the
 * leftover netad.tmp, and what packing does to rate, view and readouts. All of them share the
 * global editor, so each builds a new work area before it acts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/control_table.h"
#include "core/editor_state.h"
#include "edit/edit_frame.h"
#include "edit/speed_ops.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/heap_testing.h"
#include "platform/process.h"
#include "platform/process_testing.h"
#include "sound/scratch_store.h"
#include "support/edit_checks.h"
#include "support/edit_reference.h"
#include "support/scratch_dir.h"
#include "support/work_area.h"

namespace {

// daten.tmp and netad.tmp are opened by bare name, so the tests depend on the base class making
// the scratch directory the current one.
class SpeedOps : public ScratchDirTest {};

using Samples = std::vector<uint8_t>;

Samples concat(const Samples& a, const Samples& b, const Samples& c) {
    Samples all = a;
    all.insert(all.end(), b.begin(), b.end());
    all.insert(all.end(), c.begin(), c.end());
    return all;
}

// Speeding up as the user hears it: in each block of 20000 samples the last
// of every n is dropped, and the part's last block also loses its last kept
// sample.
Samples sped_up(const Samples& part, std::size_t n) {
    Samples out;
    // An empty part runs no block and gives an empty result, so the pop_back below is not reached
    // for it.
    for (std::size_t b = 0; b < part.size(); b += 20000) {
        const std::size_t length = std::min<std::size_t>(20000, part.size() - b);
        Samples kept;
        for (std::size_t p = 0; p < length; ++p) {
            // p counts from the start of the block, not of the part. With n = 3, positions 19998
            // and 19999 of a full block are kept and the next block keeps its first two as well,
            // four in a row; one pattern over the whole part would drop 20000.
            if (p % n != n - 1) kept.push_back(part[b + p]);
        }
        // True for the last block only, also when that block is full: of 40000 samples, 20000 are
        // left at the second one. n must be at least 2, as n = 1 keeps nothing and pop_back needs
        // a sample.
        if (part.size() - b <= 20000) kept.pop_back();
        out.insert(out.end(), kept.begin(), kept.end());
    }
    return out;
}

// Slowing down: in each block of 10000 samples those at n, 2n, ... are
// doubled, and the block writes length + length / n - 1 samples of that.
Samples slowed_down(const Samples& part, std::size_t n) {
    Samples out;
    for (std::size_t b = 0; b < part.size(); b += 10000) {
        const std::size_t length = std::min<std::size_t>(10000, part.size() - b);
        Samples doubled;
        for (std::size_t p = 0; p < length; ++p) {
            // Position 0 is left single, so n = 1 turns 1, 2, 3, 4 into 1, 2, 2, 3, 3, 4, 4.
            if (p > 0 && p % n == 0) doubled.push_back(part[b + p]);
            doubled.push_back(part[b + p]);
        }
        // This only shortens, by one sample at most. When n divides the length nothing is cut: 8
        // by 4 builds 9 samples and writes 8 + 2 - 1 = 9. Otherwise the block's last sample goes:
        // 10000 by 7 builds 11428 and writes 11427.
        doubled.resize(length + length / n - 1);
        out.insert(out.end(), doubled.begin(), doubled.end());
    }
    return out;
}

// Distinct values show which positions survived. They wrap to 0 at the 256th sample, so they
// identify a position only in shorter parts.
Samples numbered(std::size_t count) {
    Samples samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<uint8_t>(i + 1);
    return samples;
}

const Samples before_part = reference_noise(37, 7);
const Samples after_part = reference_noise(23, 8);

// Run one speed change on a part placed between other samples.
Samples run_on_part(const Samples& part, bool up, int16_t n) {
    make_work_area(concat(before_part, part, after_part));
    // The second position is one past the part's last sample, so the marks leave before_part and
    // after_part outside.
    mark_samples(37, static_cast<uint32_t>(37 + part.size()));
    editor.length_text.clear();
    if (up) {
        speed_up_part(marked_part(), n);
    } else {
        speed_down_part(marked_part(), n);
    }
    return work_area_samples();
}

TEST_F(SpeedOps, SpeedUpWorkedCases) {
    EXPECT_EQ(run_on_part(numbered(8), true, 2), concat(before_part, {1, 3, 5}, after_part));
    // Ten of the 100 are dropped and the last of the 90 kept is lost, which leaves 89.
    EXPECT_EQ(run_on_part(numbered(100), true, 10).size(), 37u + 89u + 23u);
    // The only sample is kept by the pattern and then lost as the last one kept, so the part
    // vanishes.
    EXPECT_EQ(run_on_part(numbered(1), true, 10), concat(before_part, {}, after_part));
    EXPECT_EQ(run_on_part(numbered(1), true, 2), concat(before_part, {}, after_part));
}

TEST_F(SpeedOps, SpeedUpByThreeOnTwentyThousandDropsTheLastKeptSample) {
    Samples part = reference_noise(20000, 3);
    const Samples result = run_on_part(part, true, 3);
    // 6666 positions are dropped, which leaves 13334, and the last block loses one more.
    ASSERT_EQ(result.size(), 37u + 13333u + 23u);
    const Samples written(result.begin() + 37, result.end() - 23);
    // Positions 2, 5, ..., 19997 are dropped; 19998 is the last one written.
    Samples expected;
    for (std::size_t p = 0; p < 20000; ++p) {
        if (p % 3 != 2) expected.push_back(part[p]);
    }
    expected.pop_back();
    EXPECT_EQ(written, expected);
    EXPECT_EQ(written.back(), part[19998]);
}

TEST_F(SpeedOps, SpeedUpByThreeOnFortyThousandWritesAFullThenALastBlock) {
    const Samples part = reference_noise(40000, 4);
    const Samples result = run_on_part(part, true, 3);
    ASSERT_EQ(result.size(), 37u + 13334u + 13333u + 23u);
    // The full block keeps position 19999; the second block starts its
    // pattern afresh at 20000.
    EXPECT_EQ(result[37 + 13333], part[19999]);
    EXPECT_EQ(result[37 + 13334], part[20000]);
    EXPECT_EQ(result[37 + 13335], part[20001]);
    // 20002 is the third position of its block and is dropped, so 20003 follows 20001.
    EXPECT_EQ(result[37 + 13336], part[20003]);
}

TEST_F(SpeedOps, SpeedUpMatchesTheBlockRuleOnManyLengths) {
    struct Case {
        int16_t n;
        std::size_t length;
    };
    // 20001 by 5 leaves a second block of one sample, which is kept and then lost, so that block
    // writes nothing. 20000, 40000 and 60000 end on a full block, which must still count as the
    // last.
    const Case cases[] = {{2, 8},     {3, 100},   {10, 100},   {2, 1},     {10, 20000}, {5, 20001},
                          {2, 45001}, {3, 40000}, {10, 60000}, {5, 19999}, {7, 20000},  {7, 45555}};
    for (const Case& c : cases) {
        const Samples part = reference_noise(c.length, static_cast<uint32_t>(c.length));
        EXPECT_EQ(run_on_part(part, true, c.n), concat(before_part, sped_up(part, static_cast<std::size_t>(c.n)), after_part))
            << "n " << c.n << " length " << c.length;
        // The rebuild must not leave its temporary file behind.
        EXPECT_FALSE(file_exists("netad.tmp"));
    }
}

TEST_F(SpeedOps, SpeedDownWorkedCases) {
    EXPECT_EQ(run_on_part(numbered(8), false, 4), concat(before_part, {1, 2, 3, 4, 5, 5, 6, 7, 8}, after_part));
    EXPECT_EQ(run_on_part(numbered(4), false, 1), concat(before_part, {1, 2, 2, 3, 3, 4, 4}, after_part));
}

TEST_F(SpeedOps, SpeedDownMatchesTheBlockRuleOnManyLengths) {
    struct Case {
        int16_t n;
        std::size_t length;
    };
    // 1 by 9 gives 1 + 0 - 1 = 0 samples, so the part disappears, and 5 by 9 gives 4 with nothing
    // doubled. 10001 by 1 ends in a block of one sample, which writes 1 + 1 - 1 = 1.
    const Case cases[] = {{4, 10000}, {9, 10000}, {1, 10001}, {2, 25000}, {4, 30000},
                          {9, 5},     {9, 1},     {4, 9999},  {7, 10000}, {7, 23456}};
    for (const Case& c : cases) {
        const Samples part = reference_noise(c.length, static_cast<uint32_t>(c.length + 5));
        EXPECT_EQ(run_on_part(part, false, c.n),
                  concat(before_part, slowed_down(part, static_cast<std::size_t>(c.n)), after_part))
            << "n " << c.n << " length " << c.length;
    }
}

TEST_F(SpeedOps, AnEmptyPartIsRebuiltUnchangedAndRedrawn) {
    for (const bool up : {true, false}) {
        const Samples all = concat(before_part, {}, after_part);
        make_work_area(all);
        mark_samples(20, 20);
        editor.length_text.clear();
        editor.speed_up_interval = 2;
        editor.speed_down_interval = 4;
        // Goes through the command, not the part functions, because the redraw is checked as well;
        // the intervals then come from the editor.
        run_command(up ? Control::speed_up : Control::speed_down);
        EXPECT_EQ(work_area_samples(), all);
        expect_whole_view_shown();
        EXPECT_FALSE(file_exists("netad.tmp"));
    }
}

TEST_F(SpeedOps, TheHeaderAndTimeConstantAreCopiedUnchanged) {
    make_work_area(numbered(50), 131);
    const Samples before = read_file_bytes("daten.tmp");
    mark_samples(10, 20);
    speed_down_part(marked_part(), 2);
    const Samples after = read_file_bytes("daten.tmp");
    // Ten samples slowed by 2 become 10 + 5 - 1 = 14.
    ASSERT_EQ(after.size(), before.size() + 4);
    // The comparison stops before bytes 27 to 29, which hold the block length in a voice file and
    // change with the sample count.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 27, after.begin()));
    EXPECT_EQ(after[30], 131);
    EXPECT_EQ(after[31], 0);
    work_area_samples();
}

TEST_F(SpeedOps, SpeedDownPastTheLongestWorkAreaIsRefusedBeforeWriting) {
    // Only 5 samples are free where the part needs 10 more, so the call must leave both the file
    // and the sample count as they were.
    make_work_area(Samples(max_work_area_samples - 5, 127));
    const Samples before = read_file_bytes("daten.tmp");
    mark_samples(0, 100);  // 100 samples slowed by 9 become 110
    speed_down_part(marked_part(), 9);
    EXPECT_EQ(editor.message_code, message_too_long);
    EXPECT_FALSE(file_exists("netad.tmp"));
    EXPECT_EQ(editor.sample_count, max_work_area_samples - 5);
    EXPECT_TRUE(read_file_bytes("daten.tmp") == before);
}

TEST_F(SpeedOps, SpeedDownOfAPartOfSeveralBlocksMayReachTheLongestWorkAreaButNotPassIt) {
    // 25000 samples slowed by 9: two blocks of 10000 grow by 1110 each, the
    // last 5000 by 554.
    constexpr uint32_t growth = 2 * 1110 + 554;
    // The growth has to be summed block by block. Taken as one block, 25000 / 9 - 1 = 2776 exceeds
    // the true 2774 and would refuse a work area that just fits.
    for (const bool past : {false, true}) {
        const uint32_t count = max_work_area_samples - growth + (past ? 1 : 0);
        make_work_area(Samples(count, 127));
        mark_samples(0, 25000);
        editor.message_code = message_none;
        speed_down_part(marked_part(), 9);
        EXPECT_EQ(editor.message_code, past ? message_too_long : message_none) << past;
        EXPECT_EQ(editor.sample_count, past ? count : max_work_area_samples) << past;
        expect_consistent_work_area();
    }
}

TEST_F(SpeedOps, AMissingBlockEndsTheProgramBeforeTheRebuild) {
    // Two sample blocks and the two file buffers: any of the four may fail.
    for (const bool up : {true, false}) {
        for (int request = 1; request <= 4; ++request) {
            make_work_area(numbered(100));
            mark_samples(10, 90);
            // Armed after the setup, so that the request counted is one of the speed change's own.
            fail_block_request(request);
            // Ending the program arrives here as an exception, which lets the loop go on to the
            // next request.
            try {
                if (up) {
                    speed_up_part(marked_part(), 2);
                } else {
                    speed_down_part(marked_part(), 4);
                }
                ADD_FAILURE() << "block " << request << " failed and the program went on";
            } catch (const ProcessEnded& ended) {
                EXPECT_EQ(ended.code, 1);
            }
            // Disarmed before the next round builds its work area.
            fail_block_request(0);
            EXPECT_FALSE(file_exists("netad.tmp"));
        }
    }
}

uint8_t time_constant_byte() { return read_file_bytes("daten.tmp").at(30); }

TEST_F(SpeedOps, PackingTwiceFromTimeConstant166) {
    // These 22365 samples fill a block of 20000, which leaves 13334, and one of 2365, which leaves
    // 1576: the 14910 of the readout below.
    const Samples samples = reference_noise(639 * 35, 9);  // view_step exactly 35
    make_work_area(samples, 166);
    run_command(Control::pack);
    EXPECT_EQ(time_constant_byte(), 122);
    EXPECT_EQ(editor.sample_rate, 7400);
    EXPECT_EQ(work_area_samples(), sped_up(samples, 3));
    EXPECT_EQ(editor.length_text, "00014910 Byte");
    expect_whole_view_shown();

    // The second pass works on the view the first one left.
    const SampleRange whole = marked_part();
    const Samples first = work_area_samples();
    Samples expected = sped_up(Samples(first.begin(), first.begin() + whole.end), 3);
    expected.insert(expected.end(), first.begin() + whole.end, first.end());
    run_command(Control::pack);
    EXPECT_EQ(time_constant_byte(), 55);  // 7462 from the time constant, then 4975
    EXPECT_EQ(editor.sample_rate, 5000);
    EXPECT_EQ(work_area_samples(), expected);
}

TEST_F(SpeedOps, PackingRatesAndTimeConstants) {
    struct Case {
        uint8_t time_constant;
        uint8_t new_time_constant;
        // The readout's rate, rounded to hundreds: two thirds of 6024 is 4016, shown as 4000.
        int32_t new_sample_rate;
    };
    const Case cases[] = {
        {166, 122, 7400},
        {90, 7, 4000},        // 6024 Hz is still packed
        {250, 247, 111100},   // 166666 Hz: the rate is not cut to 16 bits
    };
    for (const Case& c : cases) {
        make_work_area(numbered(30), c.time_constant);
        pack_work_area();
        EXPECT_EQ(time_constant_byte(), c.new_time_constant) << "time constant " << int{c.time_constant};
        EXPECT_EQ(editor.sample_rate, c.new_sample_rate) << "time constant " << int{c.time_constant};
        EXPECT_EQ(editor.sample_count, 30u - 10u - 1u);
    }
}

TEST_F(SpeedOps, PackingRedrawsTheRateAndTheLengthInSeconds) {
    make_work_area(reference_noise(639 * 35, 2), 166);
    editor.show_seconds = 1;
    // Another colour is laid over the rate field first, so that colour 7 at its corners proves a
    // repaint.
    set_fill(9);
    fill_bar(500, 406, 566, 419);
    // The 14910 samples left are divided by the rounded rate: 14910 / 7400 is 2.015, while the
    // time constant's 7462 Hz would give 1.998.
    run_command(Control::pack);
    // The length in seconds at the new rate, not at the old one (1.343).
    EXPECT_EQ(editor.length_text, "00002.015 Sec.");
    EXPECT_EQ(read_pixel(500, 406), 7);
    EXPECT_EQ(read_pixel(566, 419), 7);
    bool rate_text_drawn = false;
    for (int x = 502; x < 566; ++x) {
        for (int y = 409; y < 418; ++y) rate_text_drawn = rate_text_drawn || read_pixel(x, y) == 15;
    }
    EXPECT_TRUE(rate_text_drawn);
}

TEST_F(SpeedOps, PackingStopsAtATimeConstantRateOf6000OrLess) {
    // Time constant 89 is 5988 Hz, which the rate readout rounds to 6000.
    make_work_area(numbered(700), 89);
    EXPECT_EQ(editor.sample_rate, 6000);
    const Samples before = read_file_bytes("daten.tmp");
    // The view is moved away first, otherwise its reset could not be seen.
    disturb_view();
    set_fill(9);
    // Two single pixels serve as witnesses, the second at the corner of the rate field; a redraw
    // there would replace their colour.
    fill_bar(10, 10, 10, 10);
    fill_bar(500, 406, 500, 406);
    run_command(Control::pack);
    EXPECT_TRUE(read_file_bytes("daten.tmp") == before);
    EXPECT_EQ(editor.sample_rate, 6000);
    // The view is reset to the whole work area, but nothing is drawn.
    EXPECT_EQ(editor.view_start, 0u);
    EXPECT_EQ(editor.view_length, 700u);
    EXPECT_EQ(editor.marked_length, 700u);
    EXPECT_FLOAT_EQ(editor.view_step, static_cast<float>(700 / 639.0));
    EXPECT_EQ(editor.mark1_x, 0);
    EXPECT_EQ(editor.mark2_x, 639);
    EXPECT_EQ(editor.length_text, "");
    EXPECT_EQ(read_pixel(10, 10), 9);
    EXPECT_EQ(read_pixel(500, 406), 9);
    EXPECT_EQ(editor.message_code, message_none);
}

}  // namespace
