/*
 * Checks how mark columns become sample positions and lengths, and how the main screen shows them.
 * Scripted clicks go through run_main_loop, and the tests then compare the editor's marks, view
 * and readout texts with worked values and probe single pixels of the mark bar. A column counts
 * view_step samples, a float, and the results are cut to whole samples; many of the expected
 * numbers follow from that cut. view_length describes what is shown and marked_length what lies
 * between the marks, and the two change at different moments.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/control_table.h"
#include "app/loop_state.h"
#include "app/marks.h"
#include "core/editor_state.h"
#include "edit/edit_frame.h"
#include "platform/graphics.h"
#include "support/app_session.h"
#include "support/dialog_clicks.h"
#include "support/scratch_dir.h"
#include "support/screen_compare.h"
#include "support/work_area.h"

namespace {

class MarksTest : public ScratchDirTest {};

// Mark 1 with a left click, mark 2 with a right click, in the waveform area.
std::vector<PointerPoll> set_marks_polls(int mark1_column, int mark2_column) {
    // mark1_column must lie left of mark2_column, because a click that would make the marks meet
    // or cross is ignored.
    return script({click(mark2_column, 100, right_button), click(mark1_column, 100)});
}

}  // namespace

TEST_F(MarksTest, AClickAtColumn100Of100000SamplesMarks84350) {
    enter_main_screen(std::vector<uint8_t>(100000, 127));
    EXPECT_EQ(editor.view_step, static_cast<float>(100000 / 639.0));
    // The step is 100000 / 639 rounded to a float slightly below the true quotient, so 639 steps
    // come to about 99999.9996 and are cut to 99999.
    EXPECT_EQ(mark_sample(639), 99999u) << "the marked part misses the last sample";
    EXPECT_FALSE(run_main_loop(click(100, 100)));
    EXPECT_EQ(editor.mark1_x, 100);
    // From column 100 to 639 there are 539 columns; 539 * 156.4945 = 84350.5, cut to 84350.
    EXPECT_EQ(editor.marked_length, 84350u);
    EXPECT_EQ(editor.view_length, 100000u);
    EXPECT_EQ(editor.length_text, "00084350 Byte");
    EXPECT_EQ(editor.mark1_text, "100");
    EXPECT_EQ(editor.mark2_text, "639");
    // The bar: black left of mark 1, green from mark 1 to mark 2.
    EXPECT_EQ(pixel_at(99, 262), 0);
    EXPECT_EQ(pixel_at(100, 262), 2);
    EXPECT_EQ(pixel_at(639, 263), 2);
}

TEST_F(MarksTest, ShowPartZoomsToTheMarkedPartAndShowFullGoesBack) {
    enter_main_screen(std::vector<uint8_t>(100000, 127));
    EXPECT_FALSE(run_main_loop(script({set_marks_polls(100, 200), click_box(control_box(Control::show_part))})));
    // Column 100 lies at 15649.45 and column 200 at 31298.90, each cut to a whole sample. The new
    // view runs between these two positions, and its length of 15649 is spread over the 639
    // columns again.
    EXPECT_EQ(editor.view_start, 15649u);
    EXPECT_EQ(editor.view_end, 31298u);
    EXPECT_EQ(editor.view_length, 15649u);
    EXPECT_EQ(editor.marked_length, 15649u);
    EXPECT_EQ(editor.view_step, static_cast<float>(15649 / 639.0));
    EXPECT_NEAR(editor.view_step, 24.48982, 1e-5);
    EXPECT_EQ(editor.mark1_x, 0);
    EXPECT_EQ(editor.mark2_x, 639);
    EXPECT_EQ(editor.length_text, "00015649 Byte");
    EXPECT_EQ(pixel_at(0, 262), 2);
    EXPECT_FALSE(looks_pressed(control_box(Control::show_part)));

    EXPECT_FALSE(run_main_loop(click_box(control_box(Control::show_full))));
    EXPECT_EQ(editor.view_start, 0u);
    EXPECT_EQ(editor.view_end, 100000u);
    EXPECT_EQ(editor.length_text, "00100000 Byte");
    EXPECT_FALSE(looks_pressed(control_box(Control::show_full)));
}

TEST_F(MarksTest, AZoomOfFewerThan639SamplesHasStepOneAndMark2AtItsLength) {
    enter_main_screen(ramp(100000));
    EXPECT_FALSE(run_main_loop(script({set_marks_polls(300, 302), click_box(control_box(Control::show_part))})));
    // The view's length is the distance between two cut positions: column 300 is sample 46948 and
    // column 302 is 47261, 313 apart. Two steps multiplied out would give 312.99, cut to 312.
    // Since 313 is below 639, each sample gets a column of its own and the data ends at column
    // 313.
    EXPECT_EQ(editor.view_length, 313u);
    EXPECT_EQ(editor.marked_length, 313u);
    EXPECT_EQ(editor.view_step, 1.0f);
    EXPECT_EQ(editor.mark2_x, 313);
    EXPECT_EQ(editor.mark2_text, "313");
}

TEST_F(MarksTest, Mark2StopsAtTheLastColumnThatHoldsData) {
    enter_main_screen(ramp(300));
    EXPECT_EQ(editor.mark2_x, 300);
    EXPECT_FALSE(run_main_loop(script({click(100, 100), click(500, 100, right_button)})));
    // A right click beyond the data is not ignored but moved back to the last column with data,
    // here 300, which leaves 300 - 100 = 200 marked.
    EXPECT_EQ(editor.mark2_x, 300);
    EXPECT_EQ(editor.marked_length, 200u);
    EXPECT_FALSE(run_main_loop(click(250, 263, right_button)));  // on the mark bar
    EXPECT_EQ(editor.mark2_x, 250);
    EXPECT_EQ(editor.marked_length, 150u);
    EXPECT_EQ(editor.view_length, 300u);
}

TEST_F(MarksTest, TheMarkedLengthCanBeOneLessThanTheSampleDistance) {
    reset_editor_state();
    editor.view_step = static_cast<float>(12345 / 639.0);
    editor.view_start = 77;
    editor.mark1_x = 1;
    editor.mark2_x = 602;
    // The length is cut once and the positions are cut one by one. 601 columns * 19.3192 = 11610.8
    // gives 11610, while columns 602 and 1 lie at 11630 and 19 from the view's start, 11611 apart.
    // view_start drops out of the difference.
    EXPECT_EQ(length_between_marks(), 11610u);
    EXPECT_EQ(mark_sample(602) - mark_sample(1), 11611u);
}

// The view keeps its own length while the marks move; the readout and the
// buttons that need a marked part take the marked length: after a new view
// the view's length, which the marks spanning it miss by one here.
TEST_F(MarksTest, TheMarkedLengthIsKeptApartFromTheViewLength) {
    struct Case {
        const char* state;
        std::vector<PointerPoll> polls;
        uint32_t view_length;
        uint32_t marked_length;
        uint32_t between_marks;
    };
    const std::vector<PointerPoll> show_part_click = click_box(control_box(Control::show_part));
    const std::vector<PointerPoll> show_full_click = click_box(control_box(Control::show_full));
    const std::vector<PointerPoll> volume_up_click = click_box(control_box(Control::volume_up));
    // between_marks is what the mark columns give when multiplied out. It is one short for the
    // whole sample, where the float step was rounded down, but not for the shown part, whose step
    // 15649 / 639 was rounded up. Moving mark 2 there to column 300 gives 300 * 24.4898 = 7346.9,
    // cut to 7346.
    const std::vector<Case> cases = {
        {"loaded", {}, 100000, 100000, 99999},
        {"mark 1 moved", click(100, 100), 100000, 84350, 84350},
        {"both marks moved", set_marks_polls(100, 200), 100000, 15649, 15649},
        {"shown part", script({set_marks_polls(100, 200), show_part_click}), 15649, 15649, 15649},
        {"mark 2 moved in the shown part", script({set_marks_polls(100, 200), show_part_click, click(300, 100, right_button)}),
         15649, 7346, 7346},
        {"shown whole after a move", script({click(100, 100), show_full_click}), 100000, 100000, 99999},
        {"an edit's redraw after a move", script({click(100, 100), volume_up_click}), 100000, 100000, 99999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        enter_main_screen(std::vector<uint8_t>(100000, 127));
        editor.sample_rate = 11000;
        EXPECT_FALSE(run_main_loop(c.polls));
        EXPECT_EQ(editor.view_length, c.view_length);
        EXPECT_EQ(editor.view_length, editor.view_end - editor.view_start);
        EXPECT_EQ(editor.marked_length, c.marked_length);
        EXPECT_EQ(length_between_marks(), c.between_marks);
        // Both readouts are built from the marked length, never from the view's or from
        // between_marks. With mark 1 moved that is "00084350 Byte" and, at 11000 Hz, "00007.668
        // Sec.".
        char bytes[32] = {};
        std::snprintf(bytes, sizeof bytes, "%08ld Byte", static_cast<long>(c.marked_length));
        EXPECT_EQ(editor.length_text, bytes);
        // The upper square beside the readout switches it to seconds.
        EXPECT_FALSE(run_main_loop(click(632, 337)));
        char seconds[32] = {};
        std::snprintf(seconds, sizeof seconds, "%09.3f Sec.",
                      static_cast<double>(static_cast<float>(c.marked_length) / 11000.0f));
        EXPECT_EQ(editor.length_text, seconds);
    }
}

// Two columns apart at one sample a column the marked length is 1, and the
// buttons that need a marked part do nothing, however long the view is.
TEST_F(MarksTest, AMarkedLengthOfOneRefusesTheButtonsWhateverTheViewLength) {
    enter_main_screen(ramp(500));
    // 500 samples fit at one per column, so columns 10 and 11 enclose a length of 1. The view's
    // 500 would pass the check, which shows that the marked length is the one tested.
    EXPECT_FALSE(run_main_loop(set_marks_polls(10, 11)));
    ASSERT_EQ(editor.marked_length, 1u);
    ASSERT_EQ(editor.view_length, 500u);
    const std::vector<uint8_t> screen = whole_screen();
    const std::vector<uint8_t> work_area = read_file_bytes("daten.tmp");
    EXPECT_FALSE(run_main_loop(hold(180, 315, 3)));  // Part Soundless, held
    EXPECT_EQ(whole_screen(), screen) << "not even pressed";
    EXPECT_EQ(read_file_bytes("daten.tmp"), work_area);

    // One column more and it runs.
    EXPECT_FALSE(run_main_loop(click(12, 100, right_button)));
    ASSERT_EQ(editor.marked_length, 2u);
    EXPECT_FALSE(run_main_loop(click_box(control_box(Control::soundless))));
    EXPECT_NE(read_file_bytes("daten.tmp"), work_area);
}

TEST_F(MarksTest, TheMarksNeverCross) {
    enter_main_screen(ramp(10000));
    EXPECT_FALSE(run_main_loop(set_marks_polls(200, 400)));
    ASSERT_EQ(editor.mark1_x, 200);
    ASSERT_EQ(editor.mark2_x, 400);
    // Two clicks go past the other mark and two land exactly on it. All four leave the marks where
    // they were, so at least one column stays between them; a refused click is not moved to the
    // nearest allowed column.
    EXPECT_FALSE(run_main_loop(script({click(450, 100), click(150, 100, right_button), click(400, 100),
                                       click(200, 100, right_button)})));
    EXPECT_EQ(editor.mark1_x, 200);
    EXPECT_EQ(editor.mark2_x, 400);
    // Below the mark bar nothing sets a mark.
    EXPECT_FALSE(run_main_loop(script({click(100, 264), click(500, 264, right_button)})));
    EXPECT_EQ(editor.mark1_x, 200);
    EXPECT_EQ(editor.mark2_x, 400);
}

TEST_F(MarksTest, ArrowSquaresStepTheMarksUpToTheirLimits) {
    enter_main_screen(ramp(10000));
    EXPECT_FALSE(run_main_loop(set_marks_polls(5, 8)));
    struct Case {
        int x;
        int clicks;
        int mark1;
        int mark2;
    };
    // Each row starts from the marks the row before left, beginning at 5 and 8, so the order
    // cannot change. In the fourth row mark 2 reaches 639 after 631 of the 640 clicks and the rest
    // do nothing.
    const std::vector<Case> cases = {
        {488, 10, 0, 8},    // mark 1 left stops at 0
        {552, 20, 7, 8},    // mark 1 right stops one column left of mark 2
        {568, 3, 7, 8},     // mark 2 left cannot pass it either
        {632, 640, 7, 639}, // mark 2 right stops at 639
        {568, 2, 7, 637},
        {625, 1, 7, 637},   // column 625 is not yet the square
        {639, 1, 7, 638},   // the screen's last column is
    };
    for (const Case& c : cases) {
        std::vector<PointerPoll> polls;
        // Separate clicks, each with its release, give one step apiece and keep the repeat of a
        // held square out of the count.
        for (int i = 0; i < c.clicks; ++i) polls = script({polls, click(c.x, 322)});
        EXPECT_FALSE(run_main_loop(polls));
        EXPECT_EQ(editor.mark1_x, c.mark1) << c.x;
        EXPECT_EQ(editor.mark2_x, c.mark2) << c.x;
    }
    EXPECT_EQ(editor.marked_length, length_between_marks());
    EXPECT_FALSE(looks_pressed(mark2_right_square));
}

TEST_F(MarksTest, AHeldLeftButtonDragsMark1WithoutWaiting) {
    enter_main_screen(ramp(10000));
    // Each poll with the button down is a pass of its own. Had the loop waited for the release
    // after the first, the other polls would have been used up and mark 1 would have stayed at 50.
    EXPECT_FALSE(run_main_loop({{left_button, 50, 100}, {left_button, 60, 120}, {left_button, 70, 10}, {0, 70, 10}}));
    EXPECT_EQ(editor.mark1_x, 70);
    EXPECT_EQ(editor.mark1_text, "070");
}

TEST_F(MarksTest, TheReadoutsAreRedrawnOnlyWhenTheLengthChanges) {
    enter_main_screen(ramp(10000));
    EXPECT_FALSE(run_main_loop(click(100, 100)));
    set_fill(5);
    // Paints over the readout in a colour it does not use itself, so that a later redraw shows as
    // a changed pixel.
    fill_bar(490, 346, 614, 359);
    EXPECT_FALSE(run_main_loop(click(100, 100)));
    EXPECT_EQ(pixel_at(491, 347), 5) << "same length: no redraw";
    EXPECT_FALSE(run_main_loop(click(101, 100)));
    EXPECT_EQ(pixel_at(491, 347), 7);
}

TEST_F(MarksTest, AMarkMoveRedrawsOnlyItsOwnSideOfTheBar) {
    // Show Full leaves the bar green from 0 to 639. A first move that repeats
    // the length drawn last redraws nothing; the next move of the other mark
    // redraws its black side and the green part, and the far side stays as
    // Show Full drew it.
    struct Case {
        std::vector<PointerPoll> same_length_move;
        std::vector<PointerPoll> next_move;
        int stale_green_x;
        int black_x;
    };
    const std::vector<Case> cases = {
        {click(100, 100), click(500, 100, right_button), 50, 550},
        {click(500, 100, right_button), click(100, 100), 550, 50},
    };
    for (const Case& c : cases) {
        enter_main_screen(ramp(10000));
        EXPECT_FALSE(run_main_loop(script({c.same_length_move, click_box(control_box(Control::show_full)), c.same_length_move})));
        // Without this match the repeated move would have redrawn the bar, and the pixel tested as
        // stale would prove nothing. In the first case mark 1 is back at 100, yet column 50 is
        // still green from Show Full.
        ASSERT_EQ(editor.marked_length, loop_state.last_drawn_length);
        ASSERT_EQ(pixel_at(c.stale_green_x, 262), 2);
        EXPECT_FALSE(run_main_loop(c.next_move));
        EXPECT_EQ(editor.mark1_x, 100);
        EXPECT_EQ(editor.mark2_x, 500);
        EXPECT_EQ(pixel_at(300, 262), 2) << "between the marks";
        EXPECT_EQ(pixel_at(c.black_x, 262), 0) << "the moved mark's side";
        EXPECT_EQ(pixel_at(c.stale_green_x, 263), 2) << "the other side is not redrawn";
    }
}

TEST_F(MarksTest, TheSecondsToggleShowsTheLengthInSecondsAndBack) {
    enter_main_screen(std::vector<uint8_t>(22050, 127));
    // Set after the screen was entered; the toggle computes with the rate it finds at the click,
    // so 22050 samples give exactly 2 seconds.
    editor.sample_rate = 11025;
    EXPECT_TRUE(looks_pressed(seconds_down_square));
    EXPECT_FALSE(run_main_loop(click(632, 337)));
    EXPECT_EQ(editor.show_seconds, 1);
    EXPECT_EQ(editor.length_text, "00002.000 Sec.");
    EXPECT_TRUE(looks_pressed(seconds_up_square));
    EXPECT_FALSE(looks_pressed(seconds_down_square));
    const std::vector<uint8_t> screen = whole_screen();
    EXPECT_FALSE(run_main_loop(click(632, 337)));
    EXPECT_EQ(whole_screen(), screen) << "the pressed square does nothing";
    EXPECT_FALSE(run_main_loop(click(632, 352)));
    EXPECT_EQ(editor.show_seconds, 0);
    EXPECT_EQ(editor.length_text, "00022050 Byte");
    EXPECT_TRUE(looks_pressed(seconds_down_square));
    EXPECT_FALSE(looks_pressed(seconds_up_square));

    enter_main_screen(std::vector<uint8_t>(100000, 127));
    editor.sample_rate = 11000;
    EXPECT_FALSE(run_main_loop(click(632, 337)));
    // 100000 / 11000 = 9.0909, rounded to three places and filled with zeros to nine characters.
    EXPECT_EQ(editor.length_text, "00009.091 Sec.");
}

TEST_F(MarksTest, TheRateStepperKeepsTheRateWithin4000And23000) {
    struct Case {
        int rate;
        int buttons;
        bool up;
        int expected;
    };
    // The left button steps by 100 and the right by 1000, but a right step that would leave the
    // range becomes one of 100: 22001 goes to 22101 because 23001 is too high, and 4999 to 4899
    // because 3999 is too low. A rate already above the range can still go down, as 44100 does to
    // 44000, but not up.
    const std::vector<Case> cases = {
        {22900, right_button, true, 23000}, {23000, right_button, true, 23000}, {23000, left_button, true, 23000},
        {22000, right_button, true, 23000}, {22001, right_button, true, 22101}, {11000, left_button, true, 11100},
        {11000, right_button, true, 12000}, {5000, right_button, false, 4000},  {4000, right_button, false, 4000},
        {4000, left_button, false, 4000},   {4100, left_button, false, 4000},   {4999, right_button, false, 4899},
        {44100, left_button, false, 44000}, {44100, left_button, true, 44100},  {3000, right_button, true, 4000},
    };
    for (const Case& c : cases) {
        enter_main_screen(ramp(1000));
        editor.sample_rate = c.rate;
        const std::vector<uint8_t> screen = whole_screen();
        EXPECT_FALSE(run_main_loop(hold(592, c.up ? 397 : 412, 3, c.buttons)));
        EXPECT_EQ(editor.sample_rate, c.expected) << c.rate << (c.up ? " up" : " down") << " b=" << c.buttons;
        if (c.expected == c.rate) {
            EXPECT_EQ(whole_screen(), screen) << c.rate << ": no press, no redraw";
        }
    }
}

TEST_F(MarksTest, TheRateStepperRedrawsASecondsReadoutWithTheNewRate) {
    enter_main_screen(std::vector<uint8_t>(22050, 127));
    editor.sample_rate = 11025;
    EXPECT_FALSE(run_main_loop(script({click(632, 337), hold(592, 397, 3, right_button)})));
    // The right button adds 1000 to 11025. The marked length has not changed, yet the readout must
    // follow, because the same 22050 samples now last 1.834 seconds instead of 2.
    EXPECT_EQ(editor.sample_rate, 12025);
    char expected[32] = {};
    std::snprintf(expected, sizeof expected, "%09.3f Sec.", static_cast<double>(22050.0f / 12025.0f));
    EXPECT_EQ(editor.length_text, expected);
}
