#pragma once
// The squares that stay drawn pressed while their button is held: the
// buffer selectors, the rate stepper and the four mark arrows.

#include "ui/main_screen_layout.h"

inline constexpr int held_square_count = 22;

// Square number 1 to 22: 1 to 18 are the +/- squares of captions 51 to 68,
// 19 to 22 the mark arrows (mark 1 left and right, mark 2 left and right).
ScreenRect held_square_box(int number);
inline constexpr int first_stepper_caption = 51;
// The number of the +/- square of a caption index, 51 to 68.
constexpr int stepper_square_number(int caption_index) { return caption_index - first_stepper_caption + 1; }
// What a handler of such a square does before its own step: the pass is
// repeatable, and the square is pressed once however long it is held.
void hold_square(int number);
// The button is up: the square last pressed is released.
void release_held_square();
