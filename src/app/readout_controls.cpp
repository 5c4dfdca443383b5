/*
 * Handles clicks on the squares beside the length and rate readouts, changing the editor state
 * first and then redrawing from it. The seconds squares act as a latched pair, while the rate
 * squares go through hold_square, which makes the pass repeatable.
 */
#include "app/readout_controls.h"

#include "app/held_squares.h"
#include "app/hit_area.h"
#include "core/editor_state.h"
#include "ui/readouts.h"

namespace {

// One column narrower than their squares on the left; the screen's last
// column counts.
constexpr HitArea seconds_up_area{625, 330, 639, 345, true};
constexpr HitArea seconds_down_area{625, 345, 639, 360, true};

constexpr int rate_up_number = 17;
constexpr int rate_down_number = 18;
constexpr HitArea rate_up_area = interior(rate_up_square);
constexpr HitArea rate_down_area = interior(rate_down_square);

constexpr int small_step_hz = 100;
constexpr int large_step_hz = 1000;

void redraw_length_readout() {
    format_length_text(editor.marked_length);
    draw_length_readout();
}

}  // namespace

void seconds_toggle_region(const PointerPoll& poll) {
    if (poll.buttons != left_button) return;
    // Testing the current mode makes a click on the square already pressed do nothing, so the pair
    // is redrawn only on a change.
    if (inside(seconds_up_area, poll.x, poll.y) && editor.show_seconds == 0) {
        press(seconds_up_square);
        release(seconds_down_square);
        editor.show_seconds = 1;
        redraw_length_readout();
    }
    if (inside(seconds_down_area, poll.x, poll.y) && editor.show_seconds == 1) {
        press(seconds_down_square);
        release(seconds_up_square);
        editor.show_seconds = 0;
        redraw_length_readout();
    }
}

void rate_stepper_region(const PointerPoll& poll) {
    if (poll.buttons != left_button && poll.buttons != right_button) return;
    const bool large = poll.buttons == right_button;
    bool stepped = false;
    // The bound leaves room for a small step: 22900 still rises to 23000, where stepping up stops.
    if (inside(rate_up_area, poll.x, poll.y) &&
        editor.sample_rate <= highest_stepped_rate_hz - small_step_hz) {
        hold_square(rate_up_number);
        // Near the limit a right click falls back to the small step: 22500 is above 22000, so it
        // becomes 22600.
        const bool room = editor.sample_rate <= highest_stepped_rate_hz - large_step_hz;
        editor.sample_rate += large && room ? large_step_hz : small_step_hz;
        stepped = true;
    }
    // Only the lower bound is tested, so a rate above 23000 can still be stepped down.
    if (inside(rate_down_area, poll.x, poll.y) &&
        editor.sample_rate >= lowest_stepped_rate_hz + small_step_hz) {
        hold_square(rate_down_number);
        const bool room = editor.sample_rate >= lowest_stepped_rate_hz + large_step_hz;
        editor.sample_rate -= large && room ? large_step_hz : small_step_hz;
        stepped = true;
    }
    if (!stepped) return;
    hide_pointer();
    draw_rate_readout();
    // The length in seconds depends on the rate; the length in bytes does not.
    if (editor.show_seconds == 1) redraw_length_readout();
    show_pointer();
}
