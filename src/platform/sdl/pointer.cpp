#include "platform/pointer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <sys/prctl.h>

#include "platform/dropped_files.h"
#include "platform/graphics.h"
#include "platform/pointer_buttons.h"
#include "platform/quit.h"
#include "platform/window.h"

namespace {

using Clock = std::chrono::steady_clock;

// While a button is held the polls follow a grid of 50 us in time, so that
// the main loop's repeat delays, counted in polls, keep their length. A poll
// that is ahead of the grid sleeps for 2 ms (any input wakes it at once) and
// the polls that fell due meanwhile come at once after it: a held button
// wakes the editor 500 times a second, not 20000.
constexpr auto held_poll_length = std::chrono::microseconds(50);
constexpr auto held_wake_interval = std::chrono::milliseconds(2);
// Polls that fell due during a long pause (a redraw, an operation) are made
// up for at most this long, so that a held square does not race afterwards.
constexpr auto longest_catch_up = std::chrono::milliseconds(10);
// While a button is held the display is asked for events this often.
constexpr auto held_event_interval = std::chrono::milliseconds(1);
// An idle poll waits at most this long for input.
constexpr auto idle_wait = std::chrono::milliseconds(10);

struct Pointer {
    bool mouse_present = true;
    bool over_window = false;
    bool scripted = false;
    std::deque<PointerPoll> script;
    int scripted_buttons = 0;
    Clock::time_point next_held_poll;    // the grid's next point in time
    Clock::time_point last_events_taken;
};

Pointer pointer;

int clamp_x(int x) { return std::clamp(x, 0, screen_width - 1); }
int clamp_y(int y) { return std::clamp(y, 0, screen_height - 1); }

// SDL numbers the buttons 1 left, 2 middle, 3 right; the button word has
// bit value 1 for left and 2 for right.
int button_bit(Uint8 sdl_button) {
    if (sdl_button == SDL_BUTTON_LEFT) return left_button;
    if (sdl_button == SDL_BUTTON_RIGHT) return right_button;
    return 0;
}

// Space, Escape, Return (the keypad's too), N, Y and J alone, Shift allowed;
// S, O, Q, Z and Y with Ctrl (and no Alt, which belongs to the desktop), Z
// also with Ctrl and Shift. The letters are those the keyboard's layout
// gives, so Z is where a German keyboard has it.
Key key_of(const SDL_Keysym& keysym) {
    const bool ctrl = (keysym.mod & KMOD_CTRL) != 0 && (keysym.mod & KMOD_ALT) == 0;
    const bool shift = (keysym.mod & KMOD_SHIFT) != 0;
    const bool plain = (keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0;
    switch (keysym.sym) {
        case SDLK_SPACE: return plain ? Key::space : Key::none;
        case SDLK_ESCAPE: return plain ? Key::escape : Key::none;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return plain ? Key::return_key : Key::none;
        case SDLK_n: return plain ? Key::n : Key::none;
        case SDLK_j: return plain ? Key::j : Key::none;
        case SDLK_y: return plain ? Key::y : ctrl ? Key::ctrl_y : Key::none;
        case SDLK_s: return ctrl ? Key::ctrl_s : Key::none;
        case SDLK_o: return ctrl ? Key::ctrl_o : Key::none;
        case SDLK_q: return ctrl ? Key::ctrl_q : Key::none;
        case SDLK_z: return !ctrl ? Key::none : shift ? Key::ctrl_shift_z : Key::ctrl_z;
        default: return Key::none;
    }
}

void move_to_event_position(int window_x, int window_y) {
    const LogicalPoint at = window_to_screen(window_x, window_y);
    pointer_buttons.x = clamp_x(at.x);
    pointer_buttons.y = clamp_y(at.y);
    place_pointer_sprite(pointer_buttons.x, pointer_buttons.y, pointer.over_window);
}

void handle_event(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEMOTION:
        pointer.over_window = true;
        move_to_event_position(event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN: {
        move_to_event_position(event.button.x, event.button.y);
        note_press(button_bit(event.button.button));
        break;
    }
    case SDL_MOUSEBUTTONUP:
        move_to_event_position(event.button.x, event.button.y);
        note_release(button_bit(event.button.button));
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            request_window_close();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            window_resized();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            window_needs_present();
            break;
        case SDL_WINDOWEVENT_ENTER:
            pointer.over_window = true;
            place_pointer_sprite(pointer_buttons.x, pointer_buttons.y, true);
            break;
        case SDL_WINDOWEVENT_LEAVE:
            pointer.over_window = false;
            place_pointer_sprite(pointer_buttons.x, pointer_buttons.y, false);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // A button released over another window never reports its up.
            pointer_buttons.buttons_down = 0;
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
        if (event.key.repeat == 0) {
            ++pointer_buttons.key_press_count;
            const Key key = key_of(event.key.keysym);
            if (key != Key::none) note_key(key);
        }
        break;
    case SDL_QUIT:
        request_window_close();
        break;
    case SDL_DROPBEGIN:
    case SDL_DROPCOMPLETE:
        drop_begun_or_ended();
        break;
    case SDL_DROPFILE:
        file_dropped(event.drop.file);
        SDL_free(event.drop.file);
        break;
    case SDL_DROPTEXT:
        SDL_free(event.drop.file);
        break;
    default:
        break;
    }
}

bool video_running() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

void take_pending_events() {
    if (!video_running()) return;
    SDL_Event event = {};
    while (SDL_PollEvent(&event) != 0) handle_event(event);
    pointer.last_events_taken = Clock::now();
}

// The one place where the editor sleeps for the pointer: until input comes
// or the deadline passes, taking whatever input came.
void wait_for_input(Clock::time_point deadline) {
    // The kernel's default slack would stretch every short wait.
    static const bool slack_set = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    (void)slack_set;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    SDL_Event event = {};
    // A wait that saw nothing has just asked the display: no need to again.
    if (SDL_WaitEventTimeout(&event, static_cast<int>(std::max<int64_t>(left.count(), 0))) == 0) {
        pointer.last_events_taken = Clock::now();
        return;
    }
    handle_event(event);
    take_pending_events();
}

// A held button: sleep only when the grid is ahead of the clock.
void pace_held_poll() {
    const Clock::time_point now = Clock::now();
    if (pointer.next_held_poll < now - longest_catch_up) pointer.next_held_poll = now;
    if (pointer.next_held_poll > now) {
        wait_for_input(now + held_wake_interval);
    } else if (now - pointer.last_events_taken >= held_event_interval) {
        take_pending_events();
    }
    pointer.next_held_poll += held_poll_length;
}

// The script stands in for the mouse and takes no window events, but files
// dropped on the window still come from SDL's queue.
void take_pending_drops() {
    if (!video_running()) return;
    SDL_Event event = {};
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_DROPFILE, SDL_DROPCOMPLETE) > 0) handle_event(event);
}

PointerPoll scripted_poll() {
    take_pending_drops();
    if (pointer.script.empty()) {
        request_quit();
        run_quit_handler();
        return PointerPoll{0, pointer_buttons.x, pointer_buttons.y};
    }
    const PointerPoll poll = pointer.script.front();
    pointer.script.pop_front();
    if ((poll.buttons & left_button) != 0 && (pointer.scripted_buttons & left_button) == 0) note_left_press(poll.x, poll.y);
    pointer.scripted_buttons = poll.buttons;
    pointer_buttons.x = poll.x;
    pointer_buttons.y = poll.y;
    place_pointer_sprite(poll.x, poll.y, true);
    present_frame();
    return poll;
}

}  // namespace

int pointer_reset() {
    if (!pointer.mouse_present) return 0;
    // Every SDL video driver brings a mouse; without a window (tests) the
    // scripted pointer stands in for it.
    if (window_wanted() && !video_running()) return 0;
    reset_pointer_buttons();
    return 1;
}

PointerPoll poll_pointer() {
    if (quit_requested()) run_quit_handler();
    if (pointer.scripted) return scripted_poll();

    present_frame();
    if (video_running()) {
        if (pointer_buttons.buttons_down != 0) {
            pace_held_poll();
        } else if (pointer_buttons.pressed_since_poll == 0 && pointer_buttons.key_since_poll == Key::none) {
            wait_for_input(Clock::now() + idle_wait);
        }
    }
    if (quit_requested()) run_quit_handler();

    // A click that is already over is reported where it went down.
    return take_pointer_poll(false);
}

void keep_window_answering() {
    take_pending_events();
    present_frame();
    if (quit_requested()) run_quit_handler();
}

LeftPresses left_presses() {
    if (!pointer.scripted) take_pending_events();
    return take_left_presses();
}

int key_presses() {
    if (!pointer.scripted) take_pending_events();
    return take_key_presses();
}

void use_scripted_pointer(std::vector<PointerPoll> polls) {
    pointer.scripted = true;
    pointer.script.assign(polls.begin(), polls.end());
    pointer.scripted_buttons = 0;
}

int scripted_polls_left() { return static_cast<int>(pointer.script.size()); }

void set_mouse_present(bool present) { pointer.mouse_present = present; }
