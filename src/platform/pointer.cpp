#include "platform/pointer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <sys/prctl.h>
#include <time.h>

#include "platform/dropped_files.h"
#include "platform/graphics.h"
#include "platform/quit.h"
#include "platform/window.h"

namespace {

using Clock = std::chrono::steady_clock;

// A poll that finds a button down lasts this long, so that the main loop's
// repeat delays, counted in polls, keep their length.
constexpr auto busy_poll_length = std::chrono::microseconds(50);
// An idle poll waits at most this long for input.
constexpr int idle_wait_ms = 10;

struct Pointer {
    bool mouse_present = true;
    int hide_count = 1;  // 0 shown; a reset leaves the pointer hidden
    int x = 0;
    int y = 0;
    bool over_window = false;
    int buttons_down = 0;
    int pressed_since_poll = 0;  // went down since the last poll
    int press_x = 0;
    int press_y = 0;
    int left_press_count = 0;
    int key_press_count = 0;
    int last_left_x = 0;
    int last_left_y = 0;
    bool scripted = false;
    std::deque<PointerPoll> script;
    int scripted_buttons = 0;
};

Pointer pointer;

// Wait out the rest of a held poll asleep rather than spinning, so a held
// button costs next to no processor time. The timer slack is made small once,
// or the kernel would stretch each 50 us sleep by its default 50 us.
void sleep_until(Clock::time_point deadline) {
    static const bool slack_set = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    (void)slack_set;
    Clock::duration left = deadline - Clock::now();
    while (left > Clock::duration::zero()) {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        timespec pause{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        nanosleep(&pause, nullptr);
        left = deadline - Clock::now();
    }
}

int clamp_x(int x) { return std::clamp(x, 0, screen_width - 1); }
int clamp_y(int y) { return std::clamp(y, 0, screen_height - 1); }

// SDL numbers the buttons 1 left, 2 middle, 3 right; the button word has
// bit value 1 for left and 2 for right.
int button_bit(Uint8 sdl_button) {
    if (sdl_button == SDL_BUTTON_LEFT) return left_button;
    if (sdl_button == SDL_BUTTON_RIGHT) return right_button;
    return 0;
}

void move_to_event_position(int x, int y) {
    pointer.x = clamp_x(x);
    pointer.y = clamp_y(y);
    place_pointer_sprite(pointer.x, pointer.y, pointer.over_window);
}

void handle_event(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEMOTION:
        pointer.over_window = true;
        move_to_event_position(event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN: {
        move_to_event_position(event.button.x, event.button.y);
        const int bit = button_bit(event.button.button);
        pointer.buttons_down |= bit;
        pointer.pressed_since_poll |= bit;
        pointer.press_x = pointer.x;
        pointer.press_y = pointer.y;
        if (bit == left_button) {
            ++pointer.left_press_count;
            pointer.last_left_x = pointer.x;
            pointer.last_left_y = pointer.y;
        }
        break;
    }
    case SDL_MOUSEBUTTONUP:
        move_to_event_position(event.button.x, event.button.y);
        pointer.buttons_down &= ~button_bit(event.button.button);
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            request_quit();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            window_resized();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            window_needs_present();
            break;
        case SDL_WINDOWEVENT_ENTER:
            pointer.over_window = true;
            place_pointer_sprite(pointer.x, pointer.y, true);
            break;
        case SDL_WINDOWEVENT_LEAVE:
            pointer.over_window = false;
            place_pointer_sprite(pointer.x, pointer.y, false);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // A button released over another window never reports its up.
            pointer.buttons_down = 0;
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
        if (event.key.repeat == 0) ++pointer.key_press_count;
        break;
    case SDL_QUIT:
        request_quit();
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
        return PointerPoll{0, pointer.x, pointer.y};
    }
    const PointerPoll poll = pointer.script.front();
    pointer.script.pop_front();
    if ((poll.buttons & left_button) != 0 && (pointer.scripted_buttons & left_button) == 0) {
        ++pointer.left_press_count;
        pointer.last_left_x = poll.x;
        pointer.last_left_y = poll.y;
    }
    pointer.scripted_buttons = poll.buttons;
    pointer.x = poll.x;
    pointer.y = poll.y;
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
    if (pointer.hide_count == 0) window_needs_present();
    pointer.hide_count = 1;
    pointer.buttons_down = 0;
    pointer.pressed_since_poll = 0;
    pointer.left_press_count = 0;
    return 1;
}

void hide_pointer() {
    if (pointer.hide_count == 0) window_needs_present();
    ++pointer.hide_count;
}

void show_pointer() {
    if (pointer.hide_count == 0) return;
    --pointer.hide_count;
    if (pointer.hide_count == 0) window_needs_present();
}

bool pointer_visible() { return pointer.hide_count == 0; }

PointerPoll poll_pointer() {
    if (quit_requested()) run_quit_handler();
    if (pointer.scripted) return scripted_poll();

    const Clock::time_point start = Clock::now();
    present_frame();
    // While a button is held the polls come every 50 us; asking the display
    // for events once a millisecond is soon enough to see the release.
    static Clock::time_point last_events_taken;
    if (pointer.buttons_down == 0 || start - last_events_taken >= std::chrono::milliseconds(1)) {
        take_pending_events();
        last_events_taken = start;
    }
    if (pointer.buttons_down == 0 && pointer.pressed_since_poll == 0 && video_running()) {
        SDL_Event event = {};
        if (SDL_WaitEventTimeout(&event, idle_wait_ms) != 0) {
            handle_event(event);
            take_pending_events();
        }
    }
    if (quit_requested()) run_quit_handler();

    PointerPoll poll{pointer.buttons_down | pointer.pressed_since_poll, pointer.x, pointer.y};
    // A click that is already over is reported where it went down.
    if ((pointer.pressed_since_poll & ~pointer.buttons_down) != 0) {
        poll.x = pointer.press_x;
        poll.y = pointer.press_y;
    }
    pointer.pressed_since_poll = 0;
    if (poll.buttons != 0) sleep_until(start + busy_poll_length);
    return poll;
}

void keep_window_answering() {
    take_pending_events();
    present_frame();
    if (quit_requested()) run_quit_handler();
}

LeftPresses left_presses() {
    if (!pointer.scripted) take_pending_events();
    const LeftPresses presses{pointer.left_press_count, pointer.last_left_x, pointer.last_left_y};
    pointer.left_press_count = 0;
    return presses;
}

int key_presses() {
    if (!pointer.scripted) take_pending_events();
    const int count = pointer.key_press_count;
    pointer.key_press_count = 0;
    return count;
}

void use_scripted_pointer(std::vector<PointerPoll> polls) {
    pointer.scripted = true;
    pointer.script.assign(polls.begin(), polls.end());
    pointer.scripted_buttons = 0;
}

int scripted_polls_left() { return static_cast<int>(pointer.script.size()); }

void set_mouse_present(bool present) { pointer.mouse_present = present; }
