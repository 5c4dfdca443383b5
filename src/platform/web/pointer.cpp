#include "platform/pointer.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <string_view>

#include "platform/graphics.h"
#include "platform/pointer_buttons.h"
#include "platform/quit.h"
#include "platform/web/audio_gesture.h"
#include "platform/window.h"

namespace {

// Polls that find a button down take this long each in the mean, so that the
// main loop's repeat delays, counted in polls, keep their length. The
// browser has no sleep that short: a poll that is ahead of this grid gives
// the tab to the browser for a moment (its events and the repaint happen
// then), and the polls that fell due meanwhile come at once after it.
constexpr double held_poll_ms = 0.05;
// Polls that fell due during a long pause (a redraw, an operation) are made
// up for at most this long, so that a held square does not race afterwards.
constexpr double longest_catch_up_ms = 10.0;
// An idle poll hands the tab back to the browser for this long.
constexpr unsigned idle_wait_ms = 10;
// During a long piece of work the browser still gets the tab this often.
constexpr double working_yield_ms = 50.0;

struct Pointer {
    bool mouse_present = true;
    bool listening = false;
    double last_yield_ms = 0;
    double next_held_poll_ms = 0;  // the grid's next point in time
};

Pointer pointer;

// The canvas's box on the page: left, top, width, height.
EM_JS(void, canvas_box_js, (double* box), {
    const rect = document.getElementById("screen").getBoundingClientRect();
    HEAPF64[box >> 3] = rect.left;
    HEAPF64[(box >> 3) + 1] = rect.top;
    HEAPF64[(box >> 3) + 2] = rect.width;
    HEAPF64[(box >> 3) + 3] = rect.height;
});

// The browser's mouse buttons: 0 left, 2 right; the button word has bit
// value 1 for left and 2 for right.
int button_bit(unsigned short browser_button) {
    if (browser_button == 0) return left_button;
    if (browser_button == 2) return right_button;
    return 0;
}

// Page coordinates to the 640x480 screen, whatever the canvas's scale.
void move_to_event_position(const EmscriptenMouseEvent& event) {
    double box[4] = {0, 0, 1, 1};
    canvas_box_js(box);
    const double px = (event.clientX - box[0]) * screen_width / std::max(box[2], 1.0);
    const double py = (event.clientY - box[1]) * screen_height / std::max(box[3], 1.0);
    const bool over_window = px >= 0 && py >= 0 && px < screen_width && py < screen_height;
    pointer_buttons.x = std::clamp(static_cast<int>(px), 0, screen_width - 1);
    pointer_buttons.y = std::clamp(static_cast<int>(py), 0, screen_height - 1);
    place_pointer_sprite(pointer_buttons.x, pointer_buttons.y, over_window);
}

EM_BOOL on_canvas_press(int, const EmscriptenMouseEvent* event, void*) {
    audio_take_gesture();
    move_to_event_position(*event);
    note_press(button_bit(event->button));
    return EM_TRUE;
}

// Moves and releases are taken anywhere in the tab, so that a drag that
// leaves the canvas still ends.
EM_BOOL on_tab_release(int, const EmscriptenMouseEvent* event, void*) {
    move_to_event_position(*event);
    note_release(button_bit(event->button));
    return EM_FALSE;
}

EM_BOOL on_tab_move(int, const EmscriptenMouseEvent* event, void*) {
    move_to_event_position(*event);
    return EM_FALSE;
}

EM_BOOL on_canvas_leave(int, const EmscriptenMouseEvent*, void*) {
    place_pointer_sprite(pointer_buttons.x, pointer_buttons.y, false);
    return EM_FALSE;
}

// A button released over another window never reports its release.
EM_BOOL on_tab_blur(int, const EmscriptenFocusEvent*, void*) {
    pointer_buttons.buttons_down = 0;
    return EM_FALSE;
}

// The keys the desktop's pointer reports, by the character the keyboard's
// layout gives: Space, Escape, Return (the keypad's too), N, Y and J alone,
// Shift allowed; S, O, Z and Y with Ctrl (and no Alt), Z also with Ctrl and
// Shift. Ctrl+Q stays the browser's, which closes tabs and windows itself.
Key key_of(const EmscriptenKeyboardEvent& event) {
    const bool ctrl = event.ctrlKey && !event.altKey;
    const bool plain = !event.ctrlKey && !event.altKey && !event.metaKey;
    const std::string_view name = event.key;
    if (name == " ") return plain ? Key::space : Key::none;
    if (name == "Escape") return plain ? Key::escape : Key::none;
    if (name == "Enter") return plain ? Key::return_key : Key::none;
    if (name.size() != 1) return Key::none;
    switch (name[0]) {
        case 'n': case 'N': return plain ? Key::n : Key::none;
        case 'j': case 'J': return plain ? Key::j : Key::none;
        case 'y': case 'Y': return plain ? Key::y : ctrl ? Key::ctrl_y : Key::none;
        case 's': case 'S': return ctrl ? Key::ctrl_s : Key::none;
        case 'o': case 'O': return ctrl ? Key::ctrl_o : Key::none;
        case 'z': case 'Z': return !ctrl ? Key::none : event.shiftKey ? Key::ctrl_shift_z : Key::ctrl_z;
        default: return Key::none;
    }
}

// Keys belong to the editor but while one of the page's own controls (Start
// again, say) has the focus.
EM_JS(int, keys_are_the_editors_js, (), {
    const focus = document.activeElement;
    return !focus || focus === document.body || focus.id === "screen" ? 1 : 0;
});

// A key the editor takes is kept from the browser, which would otherwise
// save the page for Ctrl+S, say, or scroll it for Space; a held key's
// repeats too, though the editor counts only the first press.
EM_BOOL on_key(int, const EmscriptenKeyboardEvent* event, void*) {
    if (keys_are_the_editors_js() == 0) return EM_FALSE;
    const Key key = key_of(*event);
    if (!event->repeat) {
        ++pointer_buttons.key_press_count;
        if (key != Key::none) note_key(key);
    }
    return key != Key::none ? EM_TRUE : EM_FALSE;
}

void listen() {
    if (pointer.listening) return;
    emscripten_set_mousedown_callback("#screen", nullptr, EM_TRUE, on_canvas_press);
    emscripten_set_mouseleave_callback("#screen", nullptr, EM_FALSE, on_canvas_leave);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_tab_release);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_tab_move);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, on_tab_blur);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, on_key);
    pointer.listening = true;
}

// An idle poll waits for the user: between two operations, or while a sound
// plays or records. Where no sound is under way (a recording's file still
// grows, and a whole sample plays under the play file's name), what changed
// in the editor's directory since the last time goes to the browser's
// storage then, as it stands between two operations (kept_files.js).
EM_JS(void, keep_changed_files, (), { Module.keepFiles(); });

// Tests in the browser wait for the editor to be back waiting for input:
// the page counts the idle polls that have ended.
EM_JS(void, count_idle_poll, (), { Module.idlePolls = (Module.idlePolls || 0) + 1; });

// The one place the program gives the tab back to the browser: its events
// come in and the canvas is repainted only while the program waits here.
void yield_to_browser(unsigned milliseconds) {
    emscripten_sleep(milliseconds);
    pointer.last_yield_ms = emscripten_get_now();
}

// A held poll on the grid: ahead of it, the browser gets the tab first.
void pace_held_poll() {
    const double now = emscripten_get_now();
    if (now - pointer.next_held_poll_ms > longest_catch_up_ms) pointer.next_held_poll_ms = now;
    if (pointer.next_held_poll_ms > now) yield_to_browser(0);
    pointer.next_held_poll_ms += held_poll_ms;
}

}  // namespace

int pointer_reset() {
    if (!pointer.mouse_present) return 0;
    listen();
    reset_pointer_buttons();
    return 1;
}

PointerPoll poll_pointer_within(uint32_t longest_wait_ms) {
    if (quit_requested()) run_quit_handler();
    present_frame();
    if (pointer_buttons.buttons_down != 0) {
        pace_held_poll();
    } else if (pointer_buttons.pressed_since_poll == 0 && pointer_buttons.key_since_poll == Key::none) {
        if (!audio_in_use()) keep_changed_files();
        yield_to_browser(std::min(longest_wait_ms, idle_wait_ms));
        count_idle_poll();
    }
    if (quit_requested()) run_quit_handler();

    // A press is reported where it went down: the browser hands over the
    // moves that came after it in the same wait, and a press followed by a
    // quick move must still hit what it was aimed at.
    return take_pointer_poll(true);
}

PointerPoll poll_pointer() { return poll_pointer_within(idle_wait_ms); }

// Poll after poll on the grid, the tab given back between the bursts.
PointerPoll poll_held(uint32_t polls) {
    PointerPoll poll = poll_pointer();
    for (uint32_t taken = 1; taken < polls && poll.buttons != 0; ++taken) poll = poll_pointer();
    return poll;
}

void keep_window_answering() {
    present_frame();
    if (emscripten_get_now() - pointer.last_yield_ms >= working_yield_ms) yield_to_browser(0);
    if (quit_requested()) run_quit_handler();
}

LeftPresses left_presses() {
    return take_left_presses();
}

int key_presses() {
    return take_key_presses();
}

void set_mouse_present(bool present) { pointer.mouse_present = present; }
