#include "app/marks.h"

#include "app/held_squares.h"
#include "app/hit_area.h"
#include "app/loop_state.h"
#include "core/editor_state.h"
#include "edit/edit_frame.h"
#include "platform/graphics.h"
#include "ui/readouts.h"
#include "ui/wave_view.h"

namespace {

constexpr int wave_area_bottom = 264;  // clicks above this row set a mark
constexpr int last_column = 639;

// Their numbers among the held squares.
constexpr int mark1_left_number = 19;
constexpr int mark1_right_number = 20;
constexpr int mark2_left_number = 21;
constexpr int mark2_right_number = 22;

constexpr HitArea mark1_left_area = interior(::mark1_left_square);
constexpr HitArea mark1_right_area = interior(::mark1_right_square);
constexpr HitArea mark2_left_area = interior(::mark2_left_square);
// One column narrower than its square on the left, and the screen's last
// column counts.
constexpr HitArea mark2_right_area{625, 315, 639, 330, true};

// What follows every mark move, once the mark has its new column; the redraw
// only when the length changed.
// The bar is redrawn black on the moved mark's outer side and green between
// the marks; the other side keeps what was drawn there last.
template <typename DrawReadout>
void after_mark_move(int black_from_x, int black_to_x, DrawReadout draw_mark_readout) {
    editor.marked_length = length_between_marks();
    if (editor.marked_length == loop_state.last_drawn_length) return;
    loop_state.last_drawn_length = editor.marked_length;
    hide_pointer();
    set_line_style(LineStyle::thick);
    set_colour(0);
    draw_line(black_from_x, mark_bar_y, black_to_x, mark_bar_y);
    set_colour(2);
    draw_line(editor.mark1_x, mark_bar_y, editor.mark2_x, mark_bar_y);
    set_line_style(LineStyle::solid);
    format_length_text(editor.marked_length);
    format_mark_texts();
    draw_length_readout();
    draw_mark_readout();
    show_pointer();
}

}  // namespace

uint32_t length_between_marks() {
    const double step = editor.view_step;
    const double start = editor.view_start;
    const double second = editor.mark2_x * step + start;
    const double first = editor.mark1_x * step + start;
    return static_cast<uint32_t>(second - first);
}

void mark1_region(const PointerPoll& poll) {
    const bool left = poll.buttons == left_button;
    const bool in_wave = left && poll.y < wave_area_bottom && poll.x < editor.mark2_x;
    const bool step_left = left && inside(mark1_left_area, poll.x, poll.y) && editor.mark1_x > 0;
    const bool step_right =
        left && inside(mark1_right_area, poll.x, poll.y) && editor.mark1_x + 1 < editor.mark2_x;
    if (!in_wave && !step_left && !step_right) return;

    loop_state.repeatable = 1;
    if (step_left) {
        hold_square(mark1_left_number);
        --editor.mark1_x;
    } else if (step_right) {
        hold_square(mark1_right_number);
        ++editor.mark1_x;
    } else {
        editor.mark1_x = static_cast<uint16_t>(poll.x);
    }
    after_mark_move(0, editor.mark1_x, draw_mark1_readout);
}

void mark2_region(const PointerPoll& poll) {
    const bool left = poll.buttons == left_button;
    const bool in_wave = poll.buttons == right_button && poll.x > editor.mark1_x && poll.y < wave_area_bottom;
    const bool step_left =
        left && inside(mark2_left_area, poll.x, poll.y) && editor.mark1_x + 1 < editor.mark2_x;
    const bool step_right = left && inside(mark2_right_area, poll.x, poll.y) && editor.mark2_x < last_column;
    if (!in_wave && !step_left && !step_right) return;

    loop_state.repeatable = 1;
    if (step_left) {
        hold_square(mark2_left_number);
        --editor.mark2_x;
    } else if (step_right) {
        hold_square(mark2_right_number);
        ++editor.mark2_x;
    } else {
        editor.mark2_x = static_cast<uint16_t>(poll.x);
    }
    // Mark 2 never lies beyond the last column that holds data.
    const uint32_t view_samples = editor.view_end - editor.view_start;
    if (editor.mark2_x > view_samples) editor.mark2_x = static_cast<uint16_t>(view_samples);
    after_mark_move(editor.mark2_x, last_column, draw_mark2_readout);
}

void show_part() {
    // The new view is exactly the marked part [m1, m2).
    show_view(mark_sample(editor.mark1_x), mark_sample(editor.mark2_x));
}
