/*
 * Drives the real main loop with scripted pointer polls and checks the editor fields, the pixels
 * and the files it leaves. Each test enters the main screen with known samples, builds a list of
 * polls and hands it to run_main_loop, which returns false when the script runs out and true when
 * EXIT ended it. Time is counted in polls, so a button held for a given number of them always
 * reaches the same repeat step. Because editor, loop_state and the screen outlive a run, tests
 * enter the screen again or reset fields between runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/control_table.h"
#include "app/loop_state.h"
#include "core/editor_state.h"
#include "platform/disk.h"
#include "platform/disk_testing.h"
#include "platform/graphics.h"
#include "platform/pointer_testing.h"
#include "support/app_session.h"
#include "support/dialog_clicks.h"
#include "support/scratch_dir.h"
#include "support/screen_compare.h"
#include "support/work_area.h"

namespace {

class MainLoopTest : public ScratchDirTest {};

// Square 51 raises read_buffer and square 52, fifteen rows lower at y 442, lowers it. The two
// constants below name a point inside square 51.
const ScreenRect read_plus = square_box(51);
constexpr int read_plus_x = 352;
constexpr int read_plus_y = 427;

// Poll numbers (from 1) at which a held + square steps: at once, then after
// waits of 8000, 6000, 4000, 1900, 1800 ... 100 polls and 100 from then on,
// each wait followed by the poll that starts the next pass.
std::vector<long> step_polls(int steps) {
    std::vector<long> polls = {1};
    // The start value is never waited itself, as the loop lowers it before use. The list begins 1,
    // 8002, 14003, 18004, 19905: each entry is the one before plus the wait plus one.
    int delay = 10000;
    while (static_cast<int>(polls.size()) < steps) {
        if (delay > 2000) delay -= 2000;
        // Both tests can apply in the same round: 4000 drops to 2000 and at once to 1900, so no
        // wait of 2000 occurs. At 100 neither applies and the wait stays there.
        if (delay <= 2000 && delay > 100) delay -= 100;
        polls.push_back(polls.back() + delay + 1);
    }
    return polls;
}

}  // namespace

TEST_F(MainLoopTest, AHeldPlusSquareStepsAtTheAcceleratingRepeatCadence) {
    enter_main_screen(ramp(2000));
    const std::vector<long> steps = step_polls(24);
    ASSERT_EQ(steps[1] - steps[0], 8001);
    ASSERT_EQ(steps[4] - steps[3], 1901);
    for (std::size_t k = 1; k < steps.size(); ++k) {
        // One poll short of a step and exactly on it, to pin the boundary. For k = 1, 8001 polls
        // give one step and read_buffer 2, while 8002 give two and read_buffer 3.
        for (const long held : {steps[k] - 1, steps[k]}) {
            editor.read_buffer = 1;
            loop_state = LoopState{};
            EXPECT_FALSE(run_main_loop(hold(read_plus_x, read_plus_y, static_cast<int>(held))));
            const int expected_steps = held == steps[k] ? static_cast<int>(k) + 1 : static_cast<int>(k);
            EXPECT_EQ(editor.read_buffer, 1 + expected_steps) << held << " polls held";
            // Released only when a wait sees the button come up; an up that
            // falls on the poll that starts a pass is not seen by any wait.
            EXPECT_EQ(looks_pressed(read_plus), held != steps[k]) << held << " polls held";
        }
    }
    // From the twenty-second step on every 101st poll steps again.
    EXPECT_EQ(steps[21] - steps[20], 201);
    EXPECT_EQ(steps[22] - steps[21], 101);
    EXPECT_EQ(steps[23] - steps[22], 101);
}

TEST_F(MainLoopTest, AHeldSelectorStopsAt999WithoutBeingDrawnPressedThere) {
    enter_main_screen(ramp(2000));
    editor.read_buffer = 990;
    // Nine steps lead from 990 to 999, and the ninth falls on poll 26509, so the remaining polls
    // all push against the limit.
    EXPECT_FALSE(run_main_loop(std::vector<PointerPoll>(200000, PointerPoll{left_button, read_plus_x, read_plus_y})));
    EXPECT_EQ(editor.read_buffer, 999);
    EXPECT_TRUE(looks_pressed(read_plus)) << "pressed while held";

    // At the limit a click neither steps nor presses; nor does - at 1.
    const ScreenRect read_minus = square_box(52);
    enter_main_screen(ramp(2000));
    // The field is set behind the screen's back, which still shows the number drawn on entry. An
    // unchanged screen therefore proves that neither the square nor the number was redrawn.
    editor.read_buffer = 999;
    const std::vector<uint8_t> screen = whole_screen();
    EXPECT_FALSE(run_main_loop(std::vector<PointerPoll>(500, PointerPoll{left_button, read_plus_x, read_plus_y})));
    EXPECT_EQ(editor.read_buffer, 999);
    EXPECT_EQ(whole_screen(), screen);
    editor.read_buffer = 1;
    EXPECT_FALSE(run_main_loop(hold(read_plus_x, 442, 500)));
    EXPECT_EQ(editor.read_buffer, 1);
    EXPECT_FALSE(looks_pressed(read_minus));
    EXPECT_EQ(whole_screen(), screen);
}

TEST_F(MainLoopTest, ASquareDraggedOffToTheWaveformStaysPressedUntilAPassWaits) {
    // Held past the first repeat, then dragged into the waveform area and let go there.
    const std::vector<PointerPoll> drag = script({std::vector<PointerPoll>(8001, PointerPoll{left_button, read_plus_x, read_plus_y}),
                                                  std::vector<PointerPoll>(3, PointerPoll{left_button, 10, 200}),
                                                  idle_poll(10, 200)});
    enter_main_screen(ramp(2000));
    // Poll 1 steps the square and the next 8000 are its wait. Poll 8002, which would step again,
    // already lies in the waveform, so read_buffer stops at 2 and mark 1 moves instead.
    EXPECT_FALSE(run_main_loop(drag));
    EXPECT_EQ(editor.read_buffer, 2);
    EXPECT_EQ(editor.mark1_x, 10);
    EXPECT_TRUE(looks_pressed(read_plus));

    enter_main_screen(ramp(2000));
    EXPECT_FALSE(run_main_loop(script({drag, click(300, 292)})));
    EXPECT_FALSE(looks_pressed(read_plus)) << "released by the next pass that waits";
}

TEST_F(MainLoopTest, ACommandButtonDoesNotRepeatWhileHeld) {
    enter_main_screen(ramp(500));
    make_buffer(1, {1, 2, 3, 4, 5, 6, 7});
    // A + square held this long would have stepped many times. One insertion of seven samples
    // gives 507; a repeat would have given 514 or more.
    EXPECT_FALSE(run_main_loop(hold(412, 405, 30000)));  // Insert
    EXPECT_EQ(editor.sample_count, 507u);
    EXPECT_EQ(work_area_samples().size(), 507u);
    EXPECT_FALSE(looks_pressed(control_box(Control::insert)));
}

TEST_F(MainLoopTest, BothButtonsDownHitNothing) {
    enter_main_screen(ramp(500));
    make_buffer(1, {1, 2, 3});
    const std::vector<uint8_t> screen = whole_screen();
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
             {read_plus_x, read_plus_y}, {412, 405}, {60, 315}, {590, 395}, {112, 367}, {300, 100}, {620, 450}}) {
        // 20000 polls reach past the first repeats of a square, so a delayed reaction would show
        // as well as an immediate one.
        EXPECT_FALSE(run_main_loop(hold(x, y, 20000, left_button | right_button))) << x << "," << y;
    }
    EXPECT_EQ(whole_screen(), screen);
    EXPECT_EQ(editor.read_buffer, 1);
    EXPECT_EQ(editor.sample_count, 500u);
    EXPECT_EQ(editor.hall_whole, 0);
}

TEST_F(MainLoopTest, AFailingCommandShowsItsBoxOnlyAfterTheButtonIsUp) {
    enter_main_screen(ramp(500));
    // Insert of a missing buffer, held and never released: no box yet.
    std::vector<PointerPoll> held(50, PointerPoll{left_button, 412, 405});
    // The script ends with the button still down. The code is already set at that point, which
    // shows that the command has run and that just its box is held back.
    EXPECT_FALSE(run_main_loop(held));
    EXPECT_EQ(editor.message_code, message_missing_buffer);
    EXPECT_EQ(pixel_at(205, 140), 0) << "no box while the button is down";

    // Released: the button comes up first, then the box waits for its click.
    editor.message_code = message_none;
    enter_main_screen(ramp(500));
    EXPECT_FALSE(run_main_loop(hold(412, 405, 50)));
    EXPECT_FALSE(looks_pressed(control_box(Control::insert)));
    EXPECT_EQ(pixel_at(205, 140), 3) << "the box is on screen";

    // Its button closes it and the screen comes back.
    enter_main_screen(ramp(500));
    const std::vector<uint8_t> screen = whole_screen();
    EXPECT_FALSE(run_main_loop(script({hold(412, 405, 50), message_box_polls()})));
    EXPECT_EQ(editor.message_code, message_none);
    EXPECT_EQ(whole_screen(), screen);
}

TEST_F(MainLoopTest, ButtonsThatNeedAMarkedPartShowNoPressWithoutOne) {
    for (const uint32_t samples : {0u, 1u}) {
        enter_main_screen(std::vector<uint8_t>(samples, 100));
        // A rate above the 6000 Hz that packing needs, so that Pack is stopped by the missing
        // marked part and not by its rate message.
        editor.sample_rate = 11000;
        ASSERT_LE(editor.marked_length, 1u);
        const std::vector<uint8_t> screen = whole_screen();
        const std::vector<uint8_t> work_area = read_file_bytes("daten.tmp");
        for (const Control control :
             {Control::reverse, Control::delete_part, Control::volume_up, Control::volume_down, Control::filter,
              Control::play, Control::soundless, Control::read_in, Control::hall, Control::echo, Control::room,
              Control::fade_in, Control::fade_out, Control::pack, Control::speed_up, Control::speed_down,
              Control::save}) {
            const ScreenRect box = control_box(control);
            EXPECT_FALSE(run_main_loop(click_box(box)));
            EXPECT_EQ(whole_screen(), screen) << box.x1 << "," << box.y1;
            EXPECT_EQ(editor.message_code, message_none);
        }
        EXPECT_EQ(read_file_bytes("daten.tmp"), work_area);
        EXPECT_FALSE(file_exists("001.tmp"));
    }
}

TEST_F(MainLoopTest, ExitStaysPressedAndEndsTheLoopAfterItsPass) {
    enter_main_screen(ramp(500));
    EXPECT_TRUE(run_main_loop(script({exit_polls(), click(412, 405)})));
    EXPECT_TRUE(looks_pressed(control_box(Control::exit)));
    // The two polls left are the press and release of the Insert click that follows EXIT in the
    // script.
    EXPECT_EQ(scripted_polls_left(), 2) << "no pass after EXIT";
    // The right edge of the screen counts; the button's left outline does not.
    enter_main_screen(ramp(500));
    EXPECT_TRUE(run_main_loop(click(639, 479)));
    enter_main_screen(ramp(500));
    EXPECT_FALSE(run_main_loop(click(600, 450)));
}

TEST_F(MainLoopTest, PackingBelow6000HzShowsThatPackingIsImpossible) {
    enter_main_screen(ramp(500), 50);  // 4900 Hz
    ASSERT_LT(editor.sample_rate, 6000);
    const std::vector<uint8_t> work_area = read_file_bytes("daten.tmp");
    // No click on the box follows, so the run ends with it open and message_code still set.
    // Closing it would have put the code back to message_none.
    EXPECT_FALSE(run_main_loop(hold(540, 375, 3)));
    EXPECT_EQ(pixel_at(205, 140), 3) << "its box is on screen";
    EXPECT_EQ(editor.message_code, message_packing_impossible);
    EXPECT_EQ(read_file_bytes("daten.tmp"), work_area);
}

TEST_F(MainLoopTest, MixNeedsItsBufferAndTheSpaceForIt) {
    enter_main_screen(ramp(500));
    const std::vector<uint8_t> work_area = read_file_bytes("daten.tmp");
    struct Case {
        bool buffer;
        uint32_t free_bytes;
        uint8_t code;
    };
    // Bound: sample_count + buffer length + 50 = 500 + 100 + 50.
    for (const Case& c : std::vector<Case>{{false, 100000, message_missing_buffer}, {true, 650, message_disk_full}}) {
        // The order of the cases matters: the first needs buffer 1 to be absent, and the buffer
        // made for the second stays for the run that succeeds below. At 650 free bytes Mix is
        // refused and at 651 it runs, so the space must exceed the bound.
        if (c.buffer) make_buffer(1, std::vector<uint8_t>(100, 200));
        set_free_disk_space_for_tests(c.free_bytes);
        // Never released, so no box opens and the code can be read and cleared by hand before the
        // next case.
        std::vector<PointerPoll> polls(3, PointerPoll{left_button, 412, 315});
        EXPECT_FALSE(run_main_loop(polls));
        EXPECT_EQ(editor.message_code, c.code);
        editor.message_code = message_none;
        EXPECT_EQ(read_file_bytes("daten.tmp"), work_area);
    }
    set_free_disk_space_for_tests(651);
    EXPECT_FALSE(run_main_loop(hold(412, 315, 3)));
    EXPECT_EQ(editor.message_code, message_none);
    EXPECT_NE(read_file_bytes("daten.tmp"), work_area) << "mixed";
}
