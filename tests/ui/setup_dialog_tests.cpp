/*
 * Drives the setup dialog with scripted clicks and checks the ten setup values it writes to the
 * editor state and the pixels it draws. The fixture offers two ways to run it: run lets the dialog
 * close by itself and demands that the script is used up, while run_until_script_ends breaks it
 * off so that the open dialog can be examined on the screen. Clicks are placed by row and column
 * through option_x and option_y, and the values are read back in the same row order. Tests that
 * loop reset the editor state on each pass, because a choice kept with OK would carry over.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/editor_state.h"
#include "platform/graphics.h"
#include "platform/pointer.h"
#include "platform/pointer_testing.h"
#include "platform/process.h"
#include "platform/process_testing.h"
#include "platform/quit.h"
#include "support/dialog_clicks.h"
#include "support/scratch_dir.h"
#include "support/screen_compare.h"
#include "ui/setup_dialog.h"

namespace {

class SetupDialogTest : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        graphics_mode();
    }

    // Runs the dialog to its end; every poll of the script must be used.
    void run(const std::vector<PointerPoll>& polls) {
        // Clears a quit request left by an earlier run, such as one whose script ran out, before
        // the new script is installed.
        clear_quit_request();
        use_scripted_pointer(polls);
        run_setup_dialog();
        // Polls left over mean that the dialog closed too early, for instance because a click that
        // should be ignored hit a button.
        EXPECT_EQ(scripted_polls_left(), 0);
    }

    // Runs the dialog until the script runs out, leaving it open on screen.
    void run_until_script_ends(const std::vector<PointerPoll>& polls) {
        clear_quit_request();
        use_scripted_pointer(polls);
        // Running out of polls ends the program, which surfaces here as an exception. The dialog
        // gets no chance to close, so its picture stays on the screen.
        EXPECT_THROW(run_setup_dialog(), ProcessEnded);
    }
};

// Centre of the option box of row (1 to 8) and column (1 to 4).
int option_x(int column) { return std::array<int, 4>{355, 400, 445, 490}[static_cast<std::size_t>(column - 1)]; }
// Rows are 20 pixels apart: row 1 is centred at y 60, row 2 at 80 and row 8 at 200.
int option_y(int row) { return 40 + 20 * row; }

const std::vector<PointerPoll> ok_click = click(155, 235);
const std::vector<PointerPoll> cancel_click = click(231, 235);

// The first eight values follow the dialog's rows, so row n is at index n - 1. Indexes 8 and 9
// hold the two intervals that the speed row sets along with its own value.
std::array<uint8_t, 10> setup_values() {
    return {editor.volume_down_setting, editor.volume_up_setting, editor.hall_intensity,
            editor.echo_intensity,      editor.room_intensity,    editor.mix_intensity,
            editor.low_pass_setting,    editor.speed_setting,     editor.speed_up_interval,
            editor.speed_down_interval};
}

// Returns a reference into the editor state, so assigning to it changes the setting. The order
// must stay that of the first eight entries in setup_values; rows outside 1 to 8 would index past
// the array.
uint8_t& row_value(int row) {
    std::array<uint8_t*, 8> values{&editor.volume_down_setting, &editor.volume_up_setting,
                                   &editor.hall_intensity,      &editor.echo_intensity,
                                   &editor.room_intensity,      &editor.mix_intensity,
                                   &editor.low_pass_setting,    &editor.speed_setting};
    return *values[static_cast<std::size_t>(row - 1)];
}

}  // namespace

TEST_F(SetupDialogTest, EveryOptionBoxSetsItsRowAndOkKeepsIt) {
    // The intervals that belong to the four speed options: column 1 gives 10 and 9, column 4 gives
    // 2 and 1.
    const std::array<uint8_t, 4> speed_up{10, 5, 3, 2};
    const std::array<uint8_t, 4> speed_down{9, 4, 2, 1};
    for (int row = 1; row <= 8; ++row) {
        for (int column = 1; column <= 4; ++column) {
            SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(column));
            reset_editor_state();
            std::array<uint8_t, 10> expected = setup_values();
            run(script({click(option_x(column), option_y(row)), ok_click}));
            // Row 1 has no fourth box: the click there changes nothing.
            if (row != 1 || column != 4) expected[static_cast<std::size_t>(row - 1)] = static_cast<uint8_t>(column);
            if (row == 8) {
                expected[8] = speed_up[static_cast<std::size_t>(column - 1)];
                expected[9] = speed_down[static_cast<std::size_t>(column - 1)];
            }
            EXPECT_EQ(setup_values(), expected);
        }
    }
}

TEST_F(SetupDialogTest, CancelBringsBackAllTenValues) {
    for (int row = 1; row <= 8; ++row) row_value(row) = 2;
    // Speed 3 goes with the intervals 3 and 2, so the opening state is one the dialog could have
    // produced itself.
    editor.speed_setting = 3;
    editor.speed_up_interval = 3;
    editor.speed_down_interval = 2;
    const std::array<uint8_t, 10> opening = setup_values();
    // Each click picks an option other than the opening one, 2 in rows 1 to 7 and 3 in row 8. The
    // last also moves the intervals from 3 and 2 to 2 and 1, so Cancel has all ten values to bring
    // back.
    run(script({click(option_x(1), option_y(1)), click(option_x(3), option_y(2)), click(option_x(4), option_y(3)),
                click(option_x(1), option_y(4)), click(option_x(3), option_y(5)), click(option_x(4), option_y(6)),
                click(option_x(1), option_y(7)), click(option_x(4), option_y(8)), cancel_click}));
    EXPECT_EQ(setup_values(), opening);
}

TEST_F(SetupDialogTest, OutlinePixelsRightButtonAndEmptyPlacesDoNothing) {
    // Row 2, column 2 is the box (380,72)-(420,87); OK is (125,227)-(185,242).
    const std::vector<std::vector<PointerPoll>> ignored = {
        click(380, 80),
        click(420, 80),
        click(400, 72),
        click(400, 87),
        click(400, 80, right_button),
        click(400, 80, left_button | right_button),
        {PointerPoll{right_button, 400, 80}, PointerPoll{right_button, 400, 80}, PointerPoll{0, 400, 80}},
        click(490, option_y(1)),  // where row 1 would have a fourth box
        click(125, 235),
        click(155, 242),
        click(231, 227),
        click(300, 36),
    };
    for (const std::vector<PointerPoll>& polls : ignored) {
        SCOPED_TRACE("click at " + std::to_string(polls[0].x) + "," + std::to_string(polls[0].y));
        reset_editor_state();
        const std::array<uint8_t, 10> opening = setup_values();
        // The OK click after the ignored one shows that the dialog was still open; had it closed
        // before, run would report unused polls.
        run(script({polls, ok_click}));
        EXPECT_EQ(setup_values(), opening);
    }
}

TEST_F(SetupDialogTest, ClickingThePressedOptionRedrawsNothing) {
    // With an empty script the dialog is drawn and then broken off at its first poll, which gives
    // the untouched picture to compare with.
    run_until_script_ends({});
    const std::vector<uint8_t> opened = whole_screen();

    graphics_mode();
    reset_editor_state();
    // Relies on reset_editor_state leaving row 2 at option 4, so that this box is already pressed
    // when the dialog opens.
    run_until_script_ends(click(option_x(4), option_y(2)));
    EXPECT_EQ(whole_screen(), opened);

    // Another option and back again: the row looks as it did.
    graphics_mode();
    reset_editor_state();
    run_until_script_ends(script({click(option_x(2), option_y(2)), click(option_x(4), option_y(2))}));
    EXPECT_EQ(whole_screen(), opened);
}

TEST_F(SetupDialogTest, RowOneHasNoFourthBox) {
    run_until_script_ends({});
    // The area is 41 columns by 16 rows, the size of an option box, and has to be plain grey. The
    // same place one row lower must contain black, which proves that the coordinates do hit the
    // fourth column.
    EXPECT_EQ(count_colour(470, 52, 510, 67, 7), 41 * 16);
    EXPECT_GT(count_colour(470, 72, 510, 87, 0), 0);
}

TEST_F(SetupDialogTest, ScreenUnderTheDialogComesBack) {
    fill_screen_with_pattern();
    const std::vector<uint8_t> before = whole_screen();
    run(script({click(option_x(2), option_y(5)), ok_click}));
    EXPECT_EQ(whole_screen(), before);
    EXPECT_EQ(editor.room_intensity, 2);
}

TEST_F(SetupDialogTest, PlainCaptionColoursAreSuspendedWhileOpen) {
    run_until_script_ends({});
    const std::vector<uint8_t> own_colours = whole_screen();

    graphics_mode();
    editor.plain_colours = 1;
    run_until_script_ends({});
    // The value is 2 while the dialog is open. As the broken-off run doesn't restore it, the test
    // sets 1 again before the run that closes with OK.
    EXPECT_EQ(editor.plain_colours, 2);
    EXPECT_EQ(whole_screen(), own_colours);

    editor.plain_colours = 1;
    run(ok_click);
    EXPECT_EQ(editor.plain_colours, 1);
}

TEST_F(SetupDialogTest, LooksAsDesignedInBothLanguages) {
    for (const uint8_t english : {uint8_t{1}, uint8_t{0}}) {
        SCOPED_TRACE(english == 1 ? "English" : "German");
        graphics_mode();
        reset_editor_state();
        editor.english = english;
        run_until_script_ends({});
        // Compares the whole screen with a stored picture, so any change to the drawing or the
        // texts needs new pictures for both languages.
        EXPECT_TRUE(screen_matches_golden(golden_path("ui", english == 1 ? "dialog_setup_english" : "dialog_setup_german")));
    }
}
