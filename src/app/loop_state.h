#pragma once
// What the main loop keeps from one pass to the next.

#include <cstdint>

inline constexpr uint16_t initial_repeat_delay = 10000;  // polls

struct LoopState {
    uint16_t quit_requested = 0;       // EXIT was clicked: the loop ends after this pass
    uint16_t pressed_square = 0;       // held square last pressed (1 to 22), 0 none
    uint16_t square_drawn = 0;         // 1 while that square is drawn pressed
    uint16_t repeatable = 0;           // this pass handled a mark or stepper region
    uint16_t repeat_delay = initial_repeat_delay;
    uint16_t repeat_due = 0;           // the held region's delay has passed: its next step is due
    uint32_t last_drawn_length = 0;    // marked length the mark handlers drew last
};

inline LoopState loop_state;
