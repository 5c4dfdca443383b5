/*
 * Turns a held square's number into its screen box and keeps its pressed look in loop_state, so
 * repeated passes draw the press once until the release clears it.
 */
#include "app/held_squares.h"

#include "app/hit_area.h"
#include "app/loop_state.h"

namespace {
constexpr int stepper_squares = 18;
constexpr ScreenRect mark_arrows[] = {mark1_left_square, mark1_right_square, mark2_left_square,
                                      mark2_right_square};
}  // namespace

ScreenRect held_square_box(int number) {
    if (number <= stepper_squares) return square_box(first_stepper_caption + number - 1);
    // Number 19 gives index 0 and 22 gives index 3, so the array must keep the mark arrows'
    // numbering.
    return mark_arrows[number - stepper_squares - 1];
}

void hold_square(int number) {
    loop_state.repeatable = 1;
    loop_state.pressed_square = static_cast<uint16_t>(number);
    if (loop_state.square_drawn == 0) {
        press(held_square_box(number));
        loop_state.square_drawn = 1;
    }
}

void release_held_square() {
    loop_state.square_drawn = 0;
    if (loop_state.pressed_square != 0) release(held_square_box(loop_state.pressed_square));
    loop_state.pressed_square = 0;
}
