/*
 * Clicks the small squares of the main screen and checks both what they store in the global editor
 * state and what they draw. The loops run over the program's own tables of toggles and buffer
 * selectors, so a new row is tested without further work here. A round starts by entering the main
 * screen again, which gives it a fresh picture to compare with. The last test goes one step
 * further and shows that the scope chosen by a toggle reaches the effect buttons, by comparing the
 * work area file with that of a direct call.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/buffer_selectors.h"
#include "app/control_table.h"
#include "app/held_squares.h"
#include "app/toggles.h"
#include "core/editor_state.h"
#include "edit/delay_effects.h"
#include "edit/level_ops.h"
#include "platform/graphics.h"
#include "support/app_session.h"
#include "support/dialog_clicks.h"
#include "support/edit_reference.h"
#include "support/scratch_dir.h"
#include "support/screen_compare.h"
#include "support/work_area.h"

namespace {

class TogglesTest : public ScratchDirTest {};

std::vector<PointerPoll> click_square(const ScreenRect& square) {
    // Seven pixels in from the corner is about the middle of a square 15 pixels wide.
    return click(square.x1 + 7, square.y1 + 7);
}

}  // namespace

TEST_F(TogglesTest, EachToggleSwitchesItsFieldSquaresAndCaption) {
    for (const Toggle& toggle : toggles) {
        enter_main_screen(ramp(1000));
        const ScreenRect up = square_box(toggle.up_square_index);
        const ScreenRect down = square_box(toggle.up_square_index + 1);
        const ScreenRect& bar = toggle.label_bar;
        // The picture at value 0. Stepping all the way back must reproduce it pixel for pixel.
        const std::vector<uint8_t> start = whole_screen();
        ASSERT_TRUE(looks_pressed(down));
        ASSERT_FALSE(looks_pressed(up));

        EXPECT_FALSE(run_main_loop(click_square(up)));
        EXPECT_EQ(editor.*toggle.field, 1) << toggle.up_square_index;
        EXPECT_TRUE(looks_pressed(up));
        EXPECT_FALSE(looks_pressed(down));
        const int text_colour = toggle.scope ? 1 : 6;
        // Captions are drawn 8 pixels to a character. For a scope toggle the check below starts at
        // 8 * 4 + 2 = 34 pixels from the text's left edge, for a format toggle at 98. Text colour
        // beyond that point would be the remains of a longer caption that was not wiped.
        const int up_text_length = toggle.scope ? 4 : 12;  // "File", "ATARI ST.SAM"
        EXPECT_GT(count_colour(bar.x1, bar.y1, bar.x2, bar.y2, text_colour), 0);
        EXPECT_EQ(count_colour(toggle.up_text_at.x + 8 * up_text_length + 2, bar.y1, bar.x2, bar.y2, text_colour), 0)
            << "nothing right of the up text";

        const std::vector<uint8_t> up_state = whole_screen();
        // The save format steps on to PC.WAV, drawn where PC.VOC is.
        const bool third = toggle.field == &EditorState::save_format;
        EXPECT_EQ(toggle.last_value, third ? 2 : 1);
        if (third) {
            EXPECT_FALSE(run_main_loop(click_square(up)));
            EXPECT_EQ(editor.*toggle.field, 2);
            EXPECT_TRUE(looks_pressed(up));
            EXPECT_FALSE(looks_pressed(down));
            // PC.WAV has six characters, so the bar must be empty from 50 pixels on; the longer
            // ATARI ST.SAM stood there one step earlier.
            EXPECT_EQ(count_colour(toggle.down_text_at.x + 8 * 6 + 2, bar.y1, bar.x2, bar.y2, text_colour), 0)
                << "nothing right of PC.WAV";
        }
        const std::vector<uint8_t> last_state = whole_screen();
        // The field is at its highest value, 2 for the save format and 1 for the others. One more
        // click must neither wrap round to 0 nor redraw anything differently.
        EXPECT_FALSE(run_main_loop(click_square(up)));
        EXPECT_EQ(whole_screen(), last_state) << "the pressed square does nothing at the last value";

        if (third) {
            // The down square goes back by one value at a time: from 2 to 1 here, and from 1 to 0
            // with the click after it.
            EXPECT_FALSE(run_main_loop(click_square(down)));
            EXPECT_EQ(editor.*toggle.field, 1);
            EXPECT_EQ(whole_screen(), up_state) << "one step back";
        }
        EXPECT_FALSE(run_main_loop(click_square(down)));
        EXPECT_EQ(editor.*toggle.field, 0);
        EXPECT_EQ(whole_screen(), start) << "back to the caption of the main screen";
    }
}

// The third save format as it looks, pixel for pixel.
TEST_F(TogglesTest, TheSaveFormatPcWavLooksAsTheGoldenImage) {
    // Set before the main screen is entered, because the captions are drawn in that step and must
    // match the language of the golden image.
    editor.english = 1;
    enter_main_screen(ramp(1000));
    const ScreenRect up = square_box(toggle_of(&EditorState::save_format).up_square_index);
    EXPECT_FALSE(run_main_loop(script({click_square(up), click_square(up)})));
    // Stops here if the clicks did not reach the third format, so that a wrong state is not
    // reported as a wrong picture.
    ASSERT_EQ(editor.save_format, 2);
    EXPECT_TRUE(screen_matches_golden(golden_path("ui", "main_screen_save_pc_wav")));
}

TEST(ToggleRecordsTest, FileLoadAndFileSaveChooseFormatsTheOthersScopesEachOnSquaresOfItsOwn) {
    // Collects the squares of all the toggles. insert reports false in second for a number already
    // present, so two toggles sharing a square are caught even if they are far apart in the table.
    std::set<int> squares;
    int format_toggles = 0;
    for (const Toggle& toggle : toggles) {
        const bool format = toggle.field == &EditorState::load_format || toggle.field == &EditorState::save_format;
        format_toggles += format ? 1 : 0;
        EXPECT_EQ(toggle.scope, !format) << toggle.up_square_index;
        // A toggle stores just its up square; the down square is by rule the next index, so both
        // have to be free.
        for (int square : {toggle.up_square_index, toggle.up_square_index + 1}) {
            EXPECT_TRUE(squares.insert(square).second) << "square " << square << " serves two toggles";
            EXPECT_FALSE(plus_minus_square(square)) << square;
            EXPECT_GT(square_box(square).x2, 0) << square;
        }
    }
    EXPECT_EQ(format_toggles, 2) << "File Load and File Save";
}

TEST_F(TogglesTest, PlainColoursDrawTheToggleCaptionsAsLabels) {
    editor.plain_colours = 1;
    enter_main_screen(ramp(1000));
    EXPECT_FALSE(run_main_loop(click_square(square_box(31))));
    // Colour 1 is what a scope caption normally uses. With plain colours it must be gone from the
    // bar and colour 15 must stand in its place.
    EXPECT_EQ(count_colour(10, 376, 95, 388, 1), 0);
    EXPECT_GT(count_colour(10, 376, 95, 388, 15), 0);
}

TEST_F(TogglesTest, EachSelectorStepsOnlyItsOwnNumber) {
    // The numbers of all the selectors, so that a click which also moves another selector's number
    // is noticed.
    const std::vector<int16_t EditorState::*> fields = {
        &EditorState::read_buffer,   &EditorState::insert_buffer, &EditorState::overwrite_buffer,
        &EditorState::play_buffer,   &EditorState::save_buffer,   &EditorState::mix_buffer,
        &EditorState::append_buffer, &EditorState::record_buffer};
    for (const BufferSelector& selector : buffer_selectors) {
        enter_main_screen(ramp(1000));
        const std::vector<uint8_t> start = whole_screen();
        const ScreenRect plus = square_box(selector.plus_square_index);
        const ScreenRect minus = square_box(selector.plus_square_index + 1);
        const ScreenRect& bar = selector.number_bar;
        EXPECT_FALSE(run_main_loop(script({click_square(plus), click_square(plus)})));
        for (int16_t EditorState::*field : fields) {
            // Two clicks on + take the selector's own number from 1 to 3, and the others stay at
            // 1.
            EXPECT_EQ(editor.*field, field == selector.field ? 3 : 1) << selector.plus_square_index;
        }
        EXPECT_FALSE(looks_pressed(plus));
        EXPECT_NE(screen_area(bar.x1, bar.y1, bar.x2, bar.y2), std::vector<uint8_t>(start.size()));
        EXPECT_GT(count_colour(bar.x1, bar.y1, bar.x2, bar.y2, 4), 0) << "the number in red";
        // One click more than is needed: 3 goes to 2, then to 1, and the third click must stop at
        // 1 and not reach 0.
        EXPECT_FALSE(run_main_loop(script({click_square(minus), click_square(minus), click_square(minus)})));
        EXPECT_EQ(editor.*selector.field, 1);
        EXPECT_FALSE(looks_pressed(minus));
        EXPECT_EQ(whole_screen(), start) << "001 as the main screen draws it";
    }
}

TEST_F(TogglesTest, TheScopeTogglesChooseWhatTheEffectButtonsWorkOn) {
    struct Case {
        const char* name;
        int toggle_square;  // up square clicked first, 0 none
        ScreenRect button;
        std::function<void()> direct;
    };
    // The direct calls read the marks and settings when they are run, not when this table is
    // built, so they see the state left by the second pass. Square 0 leaves the toggle alone, and
    // the effect then works on the marked part.
    const std::vector<Case> cases = {
        {"hall part", 0, control_box(Control::hall), [] { delay_effect_part(marked_part(), hall_delay, editor.hall_intensity); }},
        {"hall whole", 31, control_box(Control::hall), [] { delay_effect_whole(hall_delay, editor.hall_intensity); }},
        {"echo part", 0, control_box(Control::echo), [] { delay_effect_part(marked_part(), echo_delay, editor.echo_intensity); }},
        {"echo whole", 33, control_box(Control::echo), [] { delay_effect_whole(echo_delay, editor.echo_intensity); }},
        {"room part", 0, control_box(Control::room), [] { delay_effect_part(marked_part(), room_delay, editor.room_intensity); }},
        {"room whole", 35, control_box(Control::room), [] { delay_effect_whole(room_delay, editor.room_intensity); }},
        {"volume up whole", 39, control_box(Control::volume_up), [] { volume_up(scope_range(editor.volume_up_whole), editor.volume_up_setting); }},
        {"fade out whole", 45, control_box(Control::fade_out), [] { fade_out(fade_out_whole_range()); }},
        {"filter part", 0, control_box(Control::filter), [] { noise_filter(marked_part(), editor.low_pass_setting); }},
    };
    for (const Case& c : cases) {
        // Through the buttons.
        enter_main_screen(reference_noise(20000, 12345));
        // The left click at 200 and the right click at 300 set the marks. The toggle click is
        // added to the same script, so the second pass can replay it all without the effect
        // button.
        std::vector<PointerPoll> polls = script({click(200, 100), click(300, 100, right_button)});
        if (c.toggle_square != 0) polls = script({polls, click_square(square_box(c.toggle_square))});
        EXPECT_FALSE(run_main_loop(script({polls, click_box(c.button)})));
        // Kept in memory because the second pass writes the same file again.
        const std::vector<uint8_t> through_button = read_file_bytes("daten.tmp");
        EXPECT_FALSE(looks_pressed(c.button)) << c.name;

        // The operation called straight on the same work area and marks.
        enter_main_screen(reference_noise(20000, 12345));
        EXPECT_FALSE(run_main_loop(polls));
        c.direct();
        EXPECT_EQ(through_button, read_file_bytes("daten.tmp")) << c.name;
        // Guards against an empty success: if neither way did anything, the two files would be
        // equal as well.
        EXPECT_NE(through_button, voice_file_bytes(reference_noise(20000, 12345))) << c.name << " changed the work area";
    }
}
