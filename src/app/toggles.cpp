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
    if (inside(interior(square_box(toggle.up_square_index)), poll.x, poll.y) && field == 0) set_toggle(toggle, 1);
    if (inside(interior(square_box(toggle.up_square_index + 1)), poll.x, poll.y) && field == 1) {
        set_toggle(toggle, 0);
    }
}

const Toggle& toggle_of(uint8_t EditorState::*field) {
    for (const Toggle& toggle : toggles) {
        if (toggle.field == field) return toggle;
    }
    return toggles.front();
}

void set_toggle(const Toggle& toggle, uint8_t value) {
    const ScreenRect up = square_box(toggle.up_square_index);
    const ScreenRect down = square_box(toggle.up_square_index + 1);
    editor.*toggle.field = value;
    if (value == 1) {
        press(up);
        release(down);
        draw_label(toggle, toggle.up_text_at, cp437(toggle.scope ? "File" : "ATARI ST.SAM"));
    } else {
        press(down);
        release(up);
        draw_label(toggle, toggle.down_text_at, toggle.scope ? editor.part_caption : cp437("PC.VOC"));
    }
}
