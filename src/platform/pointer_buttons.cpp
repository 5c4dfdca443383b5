/*
 * Gathers what input events report into one shared record and hands it to the polls. The note
 * functions write to the record; the take functions copy from it and clear what they report, so a
 * press or key is given out once. The position is only read here, so it must be up to date before
 * note_press latches it.
 */
#include "platform/pointer_buttons.h"

#include "platform/window.h"

PointerButtons pointer_buttons;

void note_press(int bit) {
    PointerButtons& b = pointer_buttons;
    b.buttons_down |= bit;
    b.pressed_since_poll |= bit;
    b.press_x = b.x;
    b.press_y = b.y;
    if (bit == left_button) note_left_press(b.x, b.y);
}

void note_release(int bit) { pointer_buttons.buttons_down &= ~bit; }

void note_key(Key key) { pointer_buttons.key_since_poll = key; }

void note_left_press(int x, int y) {
    ++pointer_buttons.left_press_count;
    pointer_buttons.last_left_x = x;
    pointer_buttons.last_left_y = y;
}

// The position, the key press count and the place of the last left press outlive a reset.
void reset_pointer_buttons() {
    pointer_buttons.hide_count = 1;
    set_pointer_sprite_visible(false);
    pointer_buttons.buttons_down = 0;
    pointer_buttons.pressed_since_poll = 0;
    pointer_buttons.left_press_count = 0;
    pointer_buttons.key_since_poll = Key::none;
}

PointerPoll take_pointer_poll(bool press_wins) {
    PointerButtons& b = pointer_buttons;
    // The latched presses are joined in, so a click that began and ended between two polls still
    // shows as down.
    PointerPoll poll{b.buttons_down | b.pressed_since_poll, b.x, b.y, b.key_since_poll};
    b.key_since_poll = Key::none;
    // Without press_wins, only a button already up again counts: left still held gives 1 & ~1 = 0
    // and the current position, left released gives 1 & ~0 = 1 and the press position.
    const int pressed = press_wins ? b.pressed_since_poll : b.pressed_since_poll & ~b.buttons_down;
    if (pressed != 0) {
        poll.x = b.press_x;
        poll.y = b.press_y;
    }
    b.pressed_since_poll = 0;
    return poll;
}

// The window compares what it shows with the visibility when it presents,
// so a hide and show between two presents cost nothing.
void hide_pointer() {
    ++pointer_buttons.hide_count;
    set_pointer_sprite_visible(false);
}

void show_pointer() {
    // The count stops at 0, so surplus shows are not saved up and the next hide takes effect at
    // once.
    if (pointer_buttons.hide_count > 0) --pointer_buttons.hide_count;
    set_pointer_sprite_visible(pointer_buttons.hide_count == 0);
}

bool pointer_visible() { return pointer_buttons.hide_count == 0; }

LeftPresses take_left_presses() {
    const LeftPresses presses{pointer_buttons.left_press_count, pointer_buttons.last_left_x,
                              pointer_buttons.last_left_y};
    pointer_buttons.left_press_count = 0;
    return presses;
}

int take_key_presses() {
    const int count = pointer_buttons.key_press_count;
    pointer_buttons.key_press_count = 0;
    return count;
}
