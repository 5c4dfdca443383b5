/*
 * Turns left clicks on a pair of squares into steps of one editor field and redraws the pair with
 * its label. toggle_region works out the new value and passes it to set_toggle, which stores it
 * before drawing. Each record names its field by member pointer, so the same code serves every
 * toggle.
 */
#include "app/toggles.h"

#include "app/hit_area.h"
#include "platform/cp437.h"
#include "platform/graphics.h"

namespace {

constexpr int scope_text_colour = 1;
constexpr int format_text_colour = 6;

void draw_label(const Toggle& toggle, const ScreenPoint& at, const std::string& cp437_text) {
    set_fill(7);
    fill_bar(toggle.label_bar.x1, toggle.label_bar.y1, toggle.label_bar.x2, toggle.label_bar.y2);
    draw_shadow_text(at.x, at.y, cp437_text, 15, toggle.scope ? scope_text_colour : format_text_colour);
}

}  // namespace

void toggle_region(const Toggle& toggle, const PointerPoll& poll) {
    if (poll.buttons != left_button) return;
    const uint8_t field = editor.*toggle.field;
    if (inside(interior(square_box(toggle.up_square_index)), poll.x, poll.y) && field < toggle.last_value) {
        set_toggle(toggle, static_cast<uint8_t>(field + 1));
    }
    // Tests the value read before either step, so one poll can't step up and back again.
    if (inside(interior(square_box(toggle.up_square_index + 1)), poll.x, poll.y) && field > 0) {
        set_toggle(toggle, static_cast<uint8_t>(field - 1));
    }
}

const Toggle& toggle_of(uint8_t EditorState::*field) {
    for (const Toggle& toggle : toggles) {
        if (toggle.field == field) return toggle;
    }
    // An unknown field gets the first toggle, so the table must not be empty.
    return toggles.front();
}

void set_toggle(const Toggle& toggle, uint8_t value) {
    const ScreenRect up = square_box(toggle.up_square_index);
    const ScreenRect down = square_box(toggle.up_square_index + 1);
    // Between the save format's last two values the up square stays
    // pressed: a pressed square pressed again would move its face on.
    const bool up_was_pressed = editor.*toggle.field != 0;
    // Stored after the old value was tested: 0 to 1 swaps the squares, 1 to 2 changes only the
    // label.
    editor.*toggle.field = value;
    if (value != 0 && !up_was_pressed) {
        press(up);
        release(down);
    }
    if (value == 2) {
        draw_label(toggle, toggle.down_text_at, cp437("PC.WAV"));
    } else if (value == 1) {
        draw_label(toggle, toggle.up_text_at, cp437(toggle.scope ? "File" : "ATARI ST.SAM"));
    } else {
        press(down);
        release(up);
        // part_caption is already in code page 437, so only the literal is converted.
        draw_label(toggle, toggle.down_text_at, toggle.scope ? editor.part_caption : cp437("PC.VOC"));
    }
}
