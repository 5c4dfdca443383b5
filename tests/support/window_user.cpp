/*
 * Runs a dialog on the calling thread while a second thread plays its user, and keeps the two in
 * step. Markers are numbered: the user pushes a quit event, then waits until the quit handler, run
 * by the dialog's poll, has copied the sent count to the taken count. Both threads share the
 * atomics above run_with_user, which resets them at its start, so one run must finish before the
 * next begins.
 */
#include "support/window_user.h"
#include "platform/process_testing.h"
#include "platform/clock_testing.h"

#include <SDL.h>

#include <atomic>
#include <thread>

#include "platform/clock.h"
#include "platform/process.h"
#include "platform/quit.h"
#include "support/waiting.h"

namespace {

// The marker is a quit event: the poll that takes it runs the quit handler
// right after taking the events before it.
std::atomic<int> markers_sent = 0;
std::atomic<int> markers_taken = 0;
std::atomic<bool> ending = false;
std::atomic<bool> dialog_ended = false;

void answer_marker() {
    // Tested before the markers are counted: once ending is set, the quit is a request to stop,
    // and ProcessEnded unwinds the dialog into run_with_user.
    if (ending) end_process(0);
    markers_taken = markers_sent.load();
}

void push_button(Uint32 type, int x, int y) {
    SDL_Event event = {};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

}  // namespace

int run_with_user(const std::function<int()>& dialog, const std::function<void()>& user) {
    markers_sent = 0;
    markers_taken = 0;
    ending = false;
    dialog_ended = false;
    clear_quit_request();
    set_quit_handler(answer_marker);
    std::thread user_thread(user);
    int result = -1;
    try {
        result = dialog();
    } catch (const ProcessEnded&) {
    }
    // Set before the join: the user may be sitting in wait_until_dialog_ends, and the join would
    // otherwise last until that wait's deadline.
    dialog_ended = true;
    user_thread.join();
    use_test_clock(false);
    set_quit_handler(nullptr);
    return result;
}

void push_click(int x, int y) {
    push_button(SDL_MOUSEBUTTONDOWN, x, y);
    push_button(SDL_MOUSEBUTTONUP, x, y);
}

bool wait_until_polling_again() {
    const int marker = ++markers_sent;
    SDL_Event event = {};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
    return wait_until([marker] { return markers_taken >= marker; });
}

bool wait_until_delays_begun(int count) {
    return wait_until([count] { return test_clock_delays_begun() >= count; });
}

void end_dialog() {
    // Set before the request, so that the handler it triggers ends the dialog instead of answering
    // a marker.
    ending = true;
    request_quit();
    use_test_clock(false);
}

bool wait_until_dialog_ends() {
    if (wait_until([] { return dialog_ended.load(); })) return true;
    end_dialog();
    return false;
}
