/*
 * Runs a modal dialog with eight rows of option boxes, one box pressed in each row. A click writes
 * the new setting into the editor state at once, so OK has nothing left to store, and CANCEL puts
 * back the values copied at the start. The table setup_rows drives drawing, hit testing and
 * storing alike. Rows and columns count from 1, and the column number is itself the stored value.
 */
#include "ui/setup_dialog.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "core/editor_state.h"
#include "core/screen_rect.h"
#include "platform/cp437.h"
#include "platform/graphics.h"
#include "platform/pointer.h"
#include "platform/quit.h"
#include "ui/two_languages.h"
#include "ui/widgets.h"

namespace {

constexpr int row_count = 8;
constexpr int column_count = 4;

struct SetupRow {
    // A pointer to member lets the same loops read, write and restore every row's setting.
    uint8_t EditorState::*value;
    TwoLanguageText label;  // placed at the dialog's left
    std::array<std::string_view, column_count> options;  // "" where the row has no box
    std::array<int, column_count> option_x;
};

// Columns are 45 pixels apart, but the last starts 8 further left, at 474 instead of 482, because
// "100%" is one glyph longer.
constexpr std::array<int, column_count> percent_x{347, 392, 437, 474};
constexpr std::array<int, column_count> digit_x{351, 396, 441, 486};

// The position in the table sets the height on the screen, and the speed row must stay last, since
// choose_option knows it by row_count. A ninth row would have its boxes end at y 227, where the OK
// button begins.
const std::array<SetupRow, row_count> setup_rows{{
    {&EditorState::volume_down_setting, {"Volume Down at           :", "Leiser um                :"},
     {"25%", "50%", "75%", ""}, percent_x},
    {&EditorState::volume_up_setting, {"Volume Up at             :", "Lauter um                :"},
     {"25%", "50%", "75%", "100%"}, percent_x},
    {&EditorState::hall_intensity, {"Sound Intensity with Hall:", "Lautstärke bei Hall      :"},
     {"25%", "50%", "75%", "100%"}, percent_x},
    {&EditorState::echo_intensity, {"Sound Intensity with Echo:", "Lautstärke bei Echo      :"},
     {"25%", "50%", "75%", "100%"}, percent_x},
    {&EditorState::room_intensity, {"Sound Intensity with Room:", "Lautstärke bei Raumklang :"},
     {"25%", "50%", "75%", "100%"}, percent_x},
    {&EditorState::mix_intensity, {"Sound Intensity with Mix :", "Lautstärke bei Mix       :"},
     {"25%", "50%", "75%", "100%"}, percent_x},
    {&EditorState::low_pass_setting, {"Low Pass Filter          :", "Rauschfiltergröße        :"},
     {"1", "2", "3", "4"}, digit_x},
    {&EditorState::speed_setting, {"Speed Up / Speed Down    :", "Schneller / Langsamer    :"},
     {"10%", "25%", "50%", "100%"}, percent_x},
}};

// Samples dropped (speed up) or repeated (speed down) once every n, by speed_setting 1 to 4.
constexpr std::array<uint8_t, column_count> speed_up_intervals{10, 5, 3, 2};
// Each is one less than the speed up interval of the same column: dropping one sample of 5 leaves
// 4, and repeating one of 4 makes 5 again.
constexpr std::array<uint8_t, column_count> speed_down_intervals{9, 4, 2, 1};

constexpr std::array<int, column_count> option_x1{335, 380, 425, 470};
constexpr std::array<int, column_count> option_x2{375, 420, 465, 510};

constexpr ScreenRect dialog_box{120, 30, 519, 250};
constexpr ScreenRect ok_button{125, 227, 185, 242};
constexpr ScreenRect cancel_button{200, 227, 263, 242};

// Row i from 1, column j from 1.
ScreenRect option_box(int row, int column) {
    // Row 1 lies at y 52 to 67, row 8 at 192 to 207.
    return {option_x1[column - 1], 32 + 20 * row, option_x2[column - 1], 47 + 20 * row};
}

// Both drawing and hit testing ask this, so a missing box can be neither seen nor chosen.
bool has_option(int row, int column) { return !setup_rows[row - 1].options[column - 1].empty(); }

// The reference leads into the editor state: assigning to it changes the setting at once. The row
// must be 1 to 8.
uint8_t& row_value(int row) { return editor.*setup_rows[row - 1].value; }

// Draws every box raised; run_setup_dialog then presses the chosen ones.
void draw_dialog() {
    draw_raised_box(dialog_box);
    draw_shadow_text(300, 36, cp437("SETUP"), 15, 0);
    set_colour(8);
    draw_line(123, 46, 516, 46);
    set_colour(15);
    draw_line(124, 47, 517, 47);
    draw_raised_box(ok_button);
    draw_raised_box(cancel_button);
    // The German captions stand in one text over both buttons.
    draw_chosen_text({"OK", "FERTIG   ABBRUCH", 148, 132}, 231, 8, 15);
    draw_chosen_text({"CANCEL", "", 208, 0}, 231, 8, 15);
    for (int row = 1; row <= row_count; ++row) {
        const SetupRow& setup_row = setup_rows[row - 1];
        draw_shadow_text(124, 35 + 20 * row,
                         cp437(chosen_text(setup_row.label)), 15, 0);
        for (int column = 1; column <= column_count; ++column) {
            if (!has_option(row, column)) continue;
            draw_raised_box(option_box(row, column));
            draw_shadow_text(setup_row.option_x[column - 1], 36 + 20 * row,
                             cp437(setup_row.options[column - 1]), 8, 15);
        }
    }
}

// Moves the pressed look from the old box to the new one. The old value must be 1 to 4, as it
// picks the box to release. Going from 1 to 3 in the speed row releases box 1, stores 3 and sets
// both intervals, to 3 for speeding up and 2 for slowing down.
void choose_option(int row, int column) {
    uint8_t& value = row_value(row);
    if (value == column) return;
    // Has to come before the assignment, because value still names the old box here.
    release_button(option_box(row, value));
    value = static_cast<uint8_t>(column);
    if (row == row_count) {
        editor.speed_up_interval = speed_up_intervals[column - 1];
        editor.speed_down_interval = speed_down_intervals[column - 1];
    }
    press_button(option_box(row, column));
}

enum class Outcome { open, kept, cancelled };

// An option click leaves the dialog open; only OK and CANCEL give another outcome. The boxes do
// not overlap, so going on through the loops after a hit does no harm.
Outcome handle_click(int x, int y) {
    for (int row = 1; row <= row_count; ++row) {
        for (int column = 1; column <= column_count; ++column) {
            if (has_option(row, column) && strictly_inside(option_box(row, column), x, y)) {
                choose_option(row, column);
            }
        }
    }
    if (strictly_inside(ok_button, x, y)) {
        press_button(ok_button);
        return Outcome::kept;
    }
    if (strictly_inside(cancel_button, x, y)) {
        press_button(cancel_button);
        return Outcome::cancelled;
    }
    return Outcome::open;
}

}  // namespace

void run_setup_dialog() {
    std::array<uint8_t, row_count> opening_values{};
    for (int row = 1; row <= row_count; ++row) opening_values[row - 1] = row_value(row);
    const uint8_t opening_speed_up = editor.speed_up_interval;
    const uint8_t opening_speed_down = editor.speed_down_interval;
    // A 1 is turned into 2 while the dialog is up and back into 1 at the end; other values are
    // left alone.
    if (editor.plain_colours == 1) editor.plain_colours = 2;
    const SavedRect saved = save_rect(dialog_box.x1, dialog_box.y1, dialog_box.x2, dialog_box.y2);
    hide_pointer();
    set_line_style(LineStyle::solid);
    set_text_justify(Justify::left);
    set_text_size(1);

    draw_dialog();
    for (int row = 1; row <= row_count; ++row) press_button(option_box(row, row_value(row)));
    show_pointer();

    // A window close held for a question ends the dialog as CANCEL does.
    Outcome outcome = Outcome::open;
    // Each round takes one press: wait for a button, act if it is the left one alone, then wait
    // until all buttons are up, so that holding one does not repeat the click.
    while (outcome == Outcome::open) {
        PointerPoll poll = poll_pointer();
        while (poll.buttons == 0 && !window_close_held()) poll = poll_pointer();
        if (poll.buttons == left_button) outcome = handle_click(poll.x, poll.y);
        // An OK in the same round wins over the held close, as the outcome is then no longer open.
        if (outcome == Outcome::open && window_close_held()) outcome = Outcome::cancelled;
        while (poll.buttons != 0) poll = poll_pointer();
    }
    if (outcome == Outcome::cancelled) {
        for (int row = 1; row <= row_count; ++row) row_value(row) = opening_values[row - 1];
        // The intervals need their own copies, because writing the rows back does not pass through
        // choose_option, which derives them.
        editor.speed_up_interval = opening_speed_up;
        editor.speed_down_interval = opening_speed_down;
    }

    hide_pointer();
    restore_rect(dialog_box.x1, dialog_box.y1, saved);
    if (editor.plain_colours == 2) editor.plain_colours = 1;
    show_pointer();
}
