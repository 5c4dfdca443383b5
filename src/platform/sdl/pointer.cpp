#include "platform/pointer.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <fcntl.h>
#include <optional>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

#include "platform/dropped_files.h"
#include "platform/graphics.h"
#include "platform/pointer_buttons.h"
#include "platform/quit.h"
#include "platform/window.h"

namespace {

using Clock = std::chrono::steady_clock;

// A held button's repeat is counted in polls on a grid of 50 us in time, so
// that the main loop's repeat delays keep their length; the editor sleeps
// until the last poll of a count falls due, or input comes.
constexpr auto held_poll_length = std::chrono::microseconds(50);
// Polls that fell due during a long pause (a redraw, an operation) are made
// up for at most this long, so that a held square does not race afterwards.
constexpr auto longest_catch_up = std::chrono::milliseconds(10);

struct Pointer {
    bool mouse_present = true;
    bool over_window = false;
    bool scripted = false;
    std::deque<PointerPoll> script;
    int scripted_buttons = 0;
    Clock::time_point next_held_poll;  // the grid's next point in time
    PointerPoll reported;              // what the last poll reported
    pid_t waker_process = 0;           // the process whose waker thread runs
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
}

// A quit signal, or a request from another thread, comes with no event of
// the display's to end a wait for input: a thread of its own turns each byte
// the quit services write for it into an event in SDL's queue. It sleeps in
// its read until then. A forked process starts one of its own.
void start_quit_waker() {
    if (pointer.waker_process == getpid()) return;
    pointer.waker_process = getpid();
    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    std::thread([reader = ends[0]] {
        char bytes[16];
        for (;;) {
            const ssize_t got = read(reader, bytes, sizeof bytes);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return;
            SDL_Event event = {};
            event.type = SDL_USEREVENT;
            SDL_PushEvent(&event);
        }
    }).detach();
    wake_on_quit_request(ends[1]);
}

// The one place where the editor sleeps for the pointer: until input comes
// or the deadline passes (none: for as long as no input comes), taking
// whatever came. True when something came. SDL waits in whole
// milliseconds: the rest of a wait shorter than one is slept without
// looking for input, so that the grid of a held button's polls is kept.
bool wait_for_input(std::optional<Clock::time_point> deadline) {
    // The kernel's default slack would stretch every short wait.
    static const bool slack_set = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    (void)slack_set;
    start_quit_waker();
    SDL_Event event = {};
    int came = 0;
    if (deadline) {
        const auto left = *deadline - Clock::now();
        if (left < std::chrono::milliseconds(1)) {
            std::this_thread::sleep_for(left);
            return false;
        }
        const auto whole_ms = std::chrono::floor<std::chrono::milliseconds>(left);
        came = SDL_WaitEventTimeout(&event, static_cast<int>(whole_ms.count()));
    } else {
        came = SDL_WaitEvent(&event);
    }
    if (came == 0) return false;
    handle_event(event);
    take_pending_events();
    return true;
}

// The earlier of a deadline and the present the window's refresh holds back.
std::optional<Clock::time_point> wake_time(std::optional<Clock::time_point> deadline) {
    const int present_ms = held_present_due_ms();
    if (present_ms < 0) return deadline;
    const Clock::time_point present = Clock::now() + std::chrono::milliseconds(present_ms);
    return deadline && *deadline < present ? deadline : present;
}

// What a poll would report that the last one did not.
bool news_waiting() {
    const PointerButtons& b = pointer_buttons;
    const PointerPoll& last = pointer.reported;
    return b.pressed_since_poll != 0 || b.key_since_poll != Key::none || b.buttons_down != last.buttons ||
           b.x != last.x || b.y != last.y;
}

// Until there is news, any input comes or the deadline passes, the window
// brought up to date as its refresh allows.
void wait_for_news(std::optional<Clock::time_point> deadline) {
    for (;;) {
        present_frame();
        if (news_waiting() || quit_requested()) return;
        if (deadline && Clock::now() >= *deadline) return;
        if (wait_for_input(wake_time(deadline))) return;
    }
}

// While a button is held, until the time given, waking for input and the
// window's refresh only.
void wait_while_held(Clock::time_point until) {
    for (;;) {
        present_frame();
        if (pointer_buttons.buttons_down == 0 || quit_requested() || Clock::now() >= until) return;
        wait_for_input(wake_time(until));
    }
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

PointerPoll report(const PointerPoll& poll) {
    pointer.reported = poll;
    return poll;
}

// A poll that waits for news until the deadline (none: for as long as none
// comes).
PointerPoll poll_until(std::optional<Clock::time_point> deadline) {
    if (quit_requested()) run_quit_handler();
    if (pointer.scripted) return scripted_poll();
    if (video_running()) {
        wait_for_news(deadline);
    } else {
        present_frame();
    }
    if (quit_requested()) run_quit_handler();
    // A click that is already over is reported where it went down.
    return report(take_pointer_poll(false));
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

PointerPoll poll_pointer() { return poll_until(std::nullopt); }

PointerPoll poll_pointer_within(uint32_t longest_wait_ms) {
    return poll_until(Clock::now() + std::chrono::milliseconds(longest_wait_ms));
}

PointerPoll poll_held(uint32_t polls) {
    polls = std::max(polls, 1u);
    if (quit_requested()) run_quit_handler();
    if (pointer.scripted) {
        PointerPoll poll = scripted_poll();
        for (uint32_t taken = 1; taken < polls && poll.buttons != 0; ++taken) poll = scripted_poll();
        return poll;
    }
    const Clock::time_point now = Clock::now();
    if (pointer.next_held_poll < now - longest_catch_up) pointer.next_held_poll = now;
    const Clock::time_point last = pointer.next_held_poll + (polls - 1) * held_poll_length;
    pointer.next_held_poll = last + held_poll_length;
    if (video_running()) {
        wait_while_held(last);
    } else {
        present_frame();
    }
    if (quit_requested()) run_quit_handler();
    return report(take_pointer_poll(false));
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
