/*
 * Tests the edits that change sample levels in place: louder, quieter, noise filter, silence and
 * the two fades. A test makes a work area, chooses marks or a whole toggle in the global editor
 * state, and runs the operation alone through run_action or with its display work through
 * run_command. The samples are then compared with values worked out here, the fades being written
 * as stretches that are softened a given number of times. The last tests look at the progress
 * strip and at the exit when a memory block cannot be had.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/control_table.h"
#include "core/editor_state.h"
#include "edit/edit_frame.h"
#include "edit/level_ops.h"
#include "edit/sample_rules.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/heap_testing.h"
#include "platform/pointer.h"
#include "platform/process.h"
#include "platform/process_testing.h"
#include "support/edit_checks.h"
#include "support/edit_reference.h"
#include "support/scratch_dir.h"
#include "support/work_area.h"

namespace {

struct Operation {
    const char* name;
    Control control;  // whose command runs it
};

// Tests of behaviour that all six operations share loop over this table, so a new operation needs
// a row here to be covered by them.
const Operation all_operations[] = {
    {"volume_up", Control::volume_up},
    {"volume_down", Control::volume_down},
    {"noise_filter", Control::filter},
    {"silence_part", Control::soundless},
    {"fade_in", Control::fade_in},
    {"fade_out", Control::fade_out},
};

// Stretches of (samples, times softened) laid over x from first on.
using Stretches = std::vector<std::pair<uint32_t, int>>;

// Works on its own copy of x. With first = 1000 and {{99, 4}, {100, 3}}, samples 1000 to 1098 are
// softened four times and 1099 to 1198 three times; the rest stay unchanged.
std::vector<uint8_t> softened_in_stretches(std::vector<uint8_t> x, uint32_t first, const Stretches& stretches) {
    uint32_t i = first;
    for (const auto& [count, times] : stretches) {
        // end is fixed when a stretch begins and i runs on into the next, so stretches follow one
        // another without a gap.
        for (uint32_t end = i + count; i < end; ++i) x[i] = reference_softened(x[i], times);
    }
    return x;
}

class LevelOps : public ScratchDirTest {
protected:
    void expect_whole_view(uint32_t count) {
        EXPECT_EQ(editor.sample_count, count);
        expect_whole_view_shown();
    }
};

TEST_F(LevelOps, EdgeValuesOnTheWholeSample) {
    struct ValueCase {
        Control control;
        uint8_t setting;
        std::vector<uint8_t> before;
        std::vector<uint8_t> after;
    };
    // Volume moves a sample by the setting times a quarter of its distance from 127, the quarter
    // cut to a whole number. At setting 4, 167 is 40 away and moves by 4 * 10 to 207, 200 would
    // reach 272 and is held at 255, and 130 is only 3 away and does not move. Volume down at
    // setting 3 takes 255 down by 3 * 32 to 159. The filter silences samples up to setting + 1
    // away from 127: 122 to 132 at setting 4, 125 to 129 at setting 1.
    const ValueCase cases[] = {
        {Control::volume_up, 4, {167, 200, 87, 130, 127, 0, 255, 124}, {207, 255, 47, 130, 127, 0, 255, 124}},
        {Control::volume_up, 1, {167, 87, 131}, {177, 77, 132}},
        {Control::volume_down, 3, {255, 0, 127}, {159, 93, 127}},
        {Control::volume_down, 1, {131, 129, 127, 123}, {130, 129, 127, 124}},
        {Control::filter, 4, {121, 122, 126, 128, 132, 133, 0, 255},
         {121, 127, 127, 127, 127, 133, 0, 255}},
        {Control::filter, 2, {123, 124, 125, 129, 130, 131}, {123, 127, 127, 127, 127, 131}},
        {Control::filter, 1, {124, 125, 126, 128, 129, 130}, {124, 127, 127, 127, 127, 130}},
        {Control::filter, 3, {122, 123, 131, 132}, {122, 127, 127, 132}},
    };
    for (const ValueCase& c : cases) {
        make_work_area(c.before);
        // All toggles and settings are given the same values, so one loop serves the rows of all
        // three operations.
        editor.volume_up_whole = editor.volume_down_whole = editor.filter_whole = 1;
        editor.volume_up_setting = editor.volume_down_setting = editor.low_pass_setting = c.setting;
        run_action(c.control);
        EXPECT_EQ(work_area_samples(), c.after) << "setting " << int(c.setting);
    }
}

// The marked part over several 40000-sample blocks: only [m1, m2) changes.
TEST_F(LevelOps, MarkedPartAcrossBlocks) {
    struct PartCase {
        Control control;
        std::function<uint8_t(uint8_t)> rule;
    };
    // No setting is changed in this test, so these rules also fix the starting ones: volume up at
    // 4, volume down at 1 and the filter at 4.
    const PartCase cases[] = {
        {Control::volume_up, [](uint8_t v) { return louden(v, 4); }},
        {Control::volume_down, [](uint8_t v) { return soften(v, 1); }},
        {Control::filter, [](uint8_t v) { return v >= 122 && v <= 132 ? silence_value : v; }},
        {Control::soundless, [](uint8_t) { return silence_value; }},
    };
    const std::vector<uint8_t> x = reference_noise(130000, 11);
    for (const PartCase& c : cases) {
        make_work_area(x);
        set_marks(30, 600);
        const SampleRange part = marked_part();
        // Keeps the test meaningful: more than 80000 samples need at least three blocks.
        ASSERT_GT(part.length(), 80000u);
        run_command(c.control);
        std::vector<uint8_t> expected = x;
        for (uint32_t i = part.start; i < part.end; ++i) expected[i] = c.rule(x[i]);
        EXPECT_EQ(work_area_samples(), expected);
        expect_whole_view(130000);
    }
}

TEST_F(LevelOps, AnEmptyPartChangesNothingButRedraws) {
    const std::vector<uint8_t> x = reference_noise(6390, 12);
    for (const Operation& op : all_operations) {
        make_work_area(x);
        set_marks(200, 200);
        run_command(op.control);
        EXPECT_EQ(work_area_samples(), x) << op.name;
        // Both marks stood at 200, so 639 shows that the whole view was drawn again even for an
        // empty part.
        EXPECT_EQ(editor.mark2_x, 639) << op.name;
    }
}

TEST_F(LevelOps, FadeInOnAPartOf600) {
    const std::vector<uint8_t> x = reference_noise(6390, 13);
    make_work_area(x);
    set_marks(100, 160);  // [1000, 1600)
    run_command(Control::fade_in);
    // A sixth of the 600 samples is f = 100. The level starts at 4 and drops on every 100th
    // sample, that sample included, so the first stretch is one short. From 1399 on the samples
    // stay as they are.
    EXPECT_EQ(work_area_samples(), softened_in_stretches(x, 1000, {{99, 4}, {100, 3}, {100, 2}, {100, 1}}));
    expect_whole_view(6390);
}

TEST_F(LevelOps, FadeOutOnTheLast5000Of10000) {
    const std::vector<uint8_t> x = reference_noise(10000, 14);
    make_work_area(x);
    editor.fade_out_whole = 1;
    run_action(Control::fade_out);
    // The fade covers samples 5000 to 9999, with f = 5000 / 6 = 833. The first 833 stay unchanged,
    // so softening starts at 5833, and the 2 samples left over from the division join the last
    // stretch.
    EXPECT_EQ(work_area_samples(),
              softened_in_stretches(x, 5833, {{832, 1}, {833, 2}, {833, 3}, {833, 4}, {833, 5}, {3, 6}}));
}

TEST_F(LevelOps, WholeFadesOnShortAndLongWorkAreas) {
    struct FadeCase {
        Control control;
        uint32_t count;
        uint32_t first;
        Stretches stretches;
    };
    // A whole fade covers at most 5000 samples, at the start for fade in and at the end for fade
    // out. With 3000 samples f is 500; with 9000 it is 833, from 5000. With 5003 the fade out
    // starts at 3 and softens from 3 + 833 = 836.
    const FadeCase cases[] = {
        {Control::fade_in, 3000, 0, {{499, 4}, {500, 3}, {500, 2}, {500, 1}}},
        {Control::fade_in, 9000, 0, {{832, 4}, {833, 3}, {833, 2}, {833, 1}}},
        {Control::fade_out, 3000, 500, {{499, 1}, {500, 2}, {500, 3}, {500, 4}, {500, 5}, {1, 6}}},
        {Control::fade_out, 5003, 836, {{832, 1}, {833, 2}, {833, 3}, {833, 4}, {833, 5}, {3, 6}}},
    };
    for (const FadeCase& c : cases) {
        const std::vector<uint8_t> x = reference_noise(c.count, c.count);
        make_work_area(x);
        editor.fade_in_whole = editor.fade_out_whole = 1;
        run_action(c.control);
        EXPECT_EQ(work_area_samples(), softened_in_stretches(x, c.first, c.stretches)) << c.count;
    }
}

TEST_F(LevelOps, FadesOnFewerThanSixSamplesStepEverySample) {
    const std::vector<uint8_t> x(600, 255);
    make_work_area(x);
    // Five samples give f = 5 / 6 = 0, so the level steps on the first sample already: fade in
    // begins at 3 instead of 4, and fade out at 2 with no unchanged lead.
    set_marks(100, 105);
    run_action(Control::fade_in);
    EXPECT_EQ(work_area_samples(), softened_in_stretches(x, 100, {{1, 3}, {1, 2}, {1, 1}}));
    make_work_area(x);
    set_marks(100, 105);
    run_action(Control::fade_out);
    EXPECT_EQ(work_area_samples(), softened_in_stretches(x, 100, {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}}));
    // Eleven samples: f = 1, so the level keeps rising past 6.
    make_work_area(x);
    // One sample is left unchanged, and the stretch at level 1 has f - 1 = 0 samples, so softening
    // begins at 101 with level 2.
    set_marks(100, 111);
    run_action(Control::fade_out);
    EXPECT_EQ(work_area_samples(), softened_in_stretches(x, 101, {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6},
                                                                   {1, 7}, {1, 8}, {1, 9}, {1, 10}, {1, 11}}));
}

// Level and counter carry over from one 41000-sample block to the next.
TEST_F(LevelOps, FadesAcrossBlocks) {
    const std::vector<uint8_t> x = reference_noise(130000, 15);
    make_work_area(x);
    set_marks(30, 600);
    const SampleRange part = marked_part();
    // The part runs from about 6103 to 122065, so f is near 19300 and the level changes fall
    // inside blocks as well as close to their edges.
    const uint32_t f = part.length() / 6;
    const uint32_t rest = part.length() - 6 * f;
    run_action(Control::fade_out);
    // The last stretch holds the remainder plus the one sample by which the first stretch is
    // short.
    EXPECT_EQ(work_area_samples(),
              softened_in_stretches(x, part.start + f, {{f - 1, 1}, {f, 2}, {f, 3}, {f, 4}, {f, 5}, {rest + 1, 6}}));
    // Made again because the fade out has already changed the samples.
    make_work_area(x);
    set_marks(30, 600);
    run_action(Control::fade_in);
    EXPECT_EQ(work_area_samples(), softened_in_stretches(x, part.start, {{f - 1, 4}, {f, 3}, {f, 2}, {f, 1}}));
}

// The progress text is the command's: the operation alone never touches the
// strip, its command shows the text and clears it.
TEST_F(LevelOps, ProgressIsShownAndClearedByTheCommandAlone) {
    const std::vector<uint8_t> x = reference_noise(6390, 16);
    for (const Operation& op : all_operations) {
        for (const bool command : {false, true}) {
            make_work_area(x);
            set_marks(10, 300);
            // Paints the strip in colour 5, so that a pixel still at 5 was not touched and a pixel
            // at 0 was cleared. The two points read below are one inside and the bottom right
            // corner, which a fill one pixel too small would miss.
            set_fill(5);
            fill_bar(0, 271, 639, 281);
            const bool visible = pointer_visible();
            if (command) {
                run_command(op.control);
            } else {
                run_action(op.control);
            }
            EXPECT_EQ(read_pixel(300, 276), command ? 0 : 5) << op.name << " command " << command;
            EXPECT_EQ(read_pixel(639, 281), command ? 0 : 5) << op.name << " command " << command;
            EXPECT_EQ(editor.message_code, message_none) << op.name;
            EXPECT_EQ(pointer_visible(), visible) << op.name;
        }
    }
}

TEST_F(LevelOps, AMissingBlockEndsTheProgramBeforeAnySampleChanges) {
    const std::vector<uint8_t> x = reference_noise(3000, 17);
    for (const Operation& op : all_operations) {
        make_work_area(x);
        editor.volume_up_whole = editor.volume_down_whole = editor.filter_whole = 1;
        editor.fade_in_whole = editor.fade_out_whole = 1;
        // Soundless gets no whole toggle above, so the marks span the full width to give it
        // samples to change.
        set_marks(0, 639);
        const std::vector<uint8_t> before = read_file_bytes("daten.tmp");
        // A second name for the same file shows any change made before the
        // exit, even when the exit deletes the scratch files.
        unlink("kept.bin");
        ASSERT_EQ(link("daten.tmp", "kept.bin"), 0);
        fail_block_request(1);
        try {
            run_action(op.control);
            ADD_FAILURE() << op.name << " returned";
        } catch (const ProcessEnded& ended) {
            EXPECT_EQ(ended.code, 1) << op.name;
        }
        // Switched off before the next operation sets up its work area.
        fail_block_request(0);
        EXPECT_TRUE(read_file_bytes("kept.bin") == before) << op.name;
    }
}

}  // namespace
