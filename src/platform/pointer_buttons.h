#pragma once
// What the pointer's events leave for its polls, the same whichever events
// bring them (SDL's on the desktop, the page's in a browser): the position,
// the buttons with their latched presses, the few keys the editor knows, the
// press counters and the count of hides.

#include <cstdint>

inline constexpr int left_button = 1;
inline constexpr int right_button = 2;

// The keys a poll reports; every other key only counts as a key press.
// Return, N, Y and J answer the question boxes; Ctrl+Z, Ctrl+Shift+Z and
// Ctrl+Y stand for Undo and Redo.
enum class Key : uint8_t {
    none, space, escape, ctrl_s, ctrl_o, ctrl_q,
    return_key, n, y, j, ctrl_z, ctrl_shift_z, ctrl_y,
};

struct PointerPoll {
    int buttons = 0;  // bit value 1 left, 2 right
    int x = 0;        // logical 0..639
    int y = 0;        // logical 0..479
    Key key = Key::none;  // pressed since the last poll; the latest of them
};

struct LeftPresses {
    int count = 0;
    int x = 0;
    int y = 0;
};

struct PointerButtons {
    int hide_count = 1;  // 0 shown; a reset leaves the pointer hidden
    int x = 0;
    int y = 0;
    int buttons_down = 0;
    int pressed_since_poll = 0;  // went down since the last poll
    int press_x = 0;
    int press_y = 0;
    int left_press_count = 0;
    int key_press_count = 0;
    Key key_since_poll = Key::none;
    int last_left_x = 0;
    int last_left_y = 0;
};

extern PointerButtons pointer_buttons;

// The counted hide and show of the pointer.
void hide_pointer();
void show_pointer();
bool pointer_visible();

// A button went down at the current position; it is reported by the next
// poll even when it is up again by then.
void note_press(int bit);
void note_release(int bit);
// One of the keys a poll reports went down; the next poll reports it.
void note_key(Key key);
// A left press at (x, y), for the double-click count.
void note_left_press(int x, int y);
// The state of a reset: no button down, nothing latched, the pointer hidden.
void reset_pointer_buttons();
// What a poll reports, and the latch cleared. A press is reported where it
// went down once it is over, or always when press_wins is true.
PointerPoll take_pointer_poll(bool press_wins);
// The left presses and the keys counted since the last call.
LeftPresses take_left_presses();
int take_key_presses();
