#include "app/buffer_selectors.h"

#include <cstdio>

#include "app/held_squares.h"
#include "app/hit_area.h"
#include "platform/graphics.h"
#include "ui/widgets.h"

const BufferSelector buffer_selectors[selector_count] = {
    {&EditorState::mix_buffer, 15, {426, 316, 455, 328}, {430, 319}},
    {&EditorState::read_buffer, 1, {306, 436, 335, 448}, {310, 439}},
    {&EditorState::record_buffer, 5, {426, 346, 455, 358}, {430, 349}},
    {&EditorState::play_buffer, 3, {306, 466, 335, 478}, {310, 469}},
    {&EditorState::save_buffer, 7, {426, 376, 455, 388}, {430, 379}},
    {&EditorState::insert_buffer, 9, {426, 406, 455, 418}, {430, 409}},
    {&EditorState::overwrite_buffer, 11, {426, 436, 455, 448}, {430, 439}},
    {&EditorState::append_buffer, 13, {426, 466, 455, 478}, {430, 469}},
};

namespace {

void step_number(const BufferSelector& selector, int square_number, int step) {
    hold_square(square_number);
    int16_t& number = editor.*selector.field;
    number = static_cast<int16_t>(number + step);
    char text[8] = {};
    std::snprintf(text, sizeof text, "%03d", static_cast<int>(number));
    set_fill(7);
    fill_bar(selector.number_bar.x1, selector.number_bar.y1, selector.number_bar.x2, selector.number_bar.y2);
    draw_shadow_text(selector.number_at.x, selector.number_at.y, text, 15, 4);
}

}  // namespace

void selector_region(const BufferSelector& selector, const PointerPoll& poll) {
    if (poll.buttons != left_button) return;
    const int minus_number = selector.plus_number + 1;
    if (inside(interior(held_square_box(selector.plus_number)), poll.x, poll.y) &&
        editor.*selector.field < highest_buffer) {
        step_number(selector, selector.plus_number, +1);
    }
    if (inside(interior(held_square_box(minus_number)), poll.x, poll.y) &&
        editor.*selector.field > lowest_buffer) {
        step_number(selector, minus_number, -1);
    }
}
