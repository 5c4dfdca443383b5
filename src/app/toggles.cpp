#include "app/toggles.h"

#include <algorithm>
#include <iterator>

#include "app/hit_area.h"
#include "platform/cp437.h"
#include "platform/graphics.h"

namespace {
constexpr Toggle toggles_rows[] = {
    {&EditorState::hall_whole, 31, {10, 376, 95, 388}, {30, 379}, {6, 379}, true},
    {&EditorState::echo_whole, 33, {10, 406, 95, 418}, {30, 409}, {6, 409}, true},
    {&EditorState::room_whole, 35, {10, 436, 95, 448}, {30, 439}, {6, 439}, true},
    {&EditorState::play_whole, 37, {10, 466, 95, 478}, {30, 469}, {6, 469}, true},
    {&EditorState::volume_up_whole, 39, {130, 376, 215, 388}, {150, 379}, {126, 379}, true},
    {&EditorState::volume_down_whole, 41, {130, 406, 215, 418}, {150, 409}, {126, 409}, true},
    {&EditorState::fade_in_whole, 43, {130, 436, 215, 448}, {150, 439}, {126, 439}, true},
    {&EditorState::fade_out_whole, 45, {130, 466, 215, 478}, {150, 469}, {126, 469}, true},
    {&EditorState::load_format, 69, {483, 436, 582, 448}, {486, 439}, {510, 439}, false},
    {&EditorState::save_format, 71, {483, 466, 582, 478}, {486, 469}, {510, 469}, false},
    {&EditorState::reverse_whole, 47, {250, 376, 335, 388}, {270, 379}, {246, 379}, true},
    {&EditorState::filter_whole, 49, {250, 406, 335, 418}, {270, 409}, {246, 409}, true},
};
}  // namespace

const std::span<const Toggle> toggles{toggles_rows};
const int toggle_count = static_cast<int>(std::size(toggles_rows));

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

const Toggle& load_format_toggle() {
    return *std::find_if(std::begin(toggles), std::end(toggles),
                         [](const Toggle& toggle) { return toggle.field == &EditorState::load_format; });
}
