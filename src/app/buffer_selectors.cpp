#include "app/buffer_selectors.h"

#include <cstdio>

#include "app/held_squares.h"
#include "app/hit_area.h"
#include "platform/graphics.h"
#include "ui/widgets.h"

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
    const int plus_number = stepper_square_number(selector.plus_square_index);
    const int minus_number = plus_number + 1;
    if (inside(interior(held_square_box(plus_number)), poll.x, poll.y) && editor.*selector.field < highest_buffer) {
        step_number(selector, plus_number, +1);
    }
    if (inside(interior(held_square_box(minus_number)), poll.x, poll.y) &&
        editor.*selector.field > lowest_buffer) {
        step_number(selector, minus_number, -1);
    }
}
