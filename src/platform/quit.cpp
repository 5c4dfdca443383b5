/*
 * Collects requests to end the program as flags, which quit_requested reads and run_quit_handler
 * clears and acts on. Signals and request_quit set quit_pending and wake the waiter. A window
 * close has its own flag, because the guard can hold back a close but not a quit.
 */
#include "platform/quit.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <unistd.h>

#include "platform/disk.h"
#include "platform/process.h"

namespace {

// Set from a signal handler: it must be a lock-free atomic.
std::atomic<bool> quit_pending{false};
// Stays set once a signal has come; clearing the request does not touch it.
std::atomic<bool> signal_came{false};
static_assert(std::atomic<bool>::is_always_lock_free);

std::atomic<bool> end_at_once{false};
std::atomic<int> wake_descriptor{-1};
static_assert(std::atomic<int>::is_always_lock_free);
constexpr int signal_exit_base = 128;

QuitHandler quit_handler = nullptr;
bool handler_running = false;

// Only the window's events close it, on the main thread.
bool close_pending = false;
CloseGuard close_guard = nullptr;

// The guard is asked afresh each time, so a held close turns into a quit request as soon as the
// guard answers false.
bool close_held() { return close_pending && close_guard != nullptr && close_guard(); }
// Safe in a signal handler: one write, errno as it was.
void wake_the_waiter() {
    const int descriptor = wake_descriptor.load();
    if (descriptor < 0) return;
    // write may change errno, which the interrupted code could be about to read.
    const int saved_errno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(descriptor, &byte, 1);
    errno = saved_errno;
}

extern "C" void on_quit_signal(int signal_number) {
    if (end_at_once.load()) {
        delete_held_lock_file_in_signal();
        // _exit skips the exit handlers and stream flushing that exit would run, which are not
        // allowed in a signal handler.
        _exit(signal_exit_base + signal_number);
    }
    // Stored before quit_pending, so whoever sees the request also sees that a signal made it; the
    // wake comes last, when both flags are in place.
    signal_came.store(true);
    quit_pending.store(true);
    wake_the_waiter();
}

}  // namespace

void install_quit_signals() {
    struct sigaction action = {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

bool quit_by_signal() { return signal_came.load(); }

void end_at_once_on_quit_signal(bool at_once) { end_at_once.store(at_once); }

void ignore_write_signals() {
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

void request_quit() {
    quit_pending.store(true);
    wake_the_waiter();
}

void request_window_close() { close_pending = true; }
void wake_on_quit_request(int descriptor) { wake_descriptor.store(descriptor); }
bool quit_requested() { return quit_pending.load() || (close_pending && !close_held()); }

void clear_quit_request() {
    quit_pending.store(false);
    close_pending = false;
}

void set_quit_handler(QuitHandler handler) { quit_handler = handler; }
void set_close_guard(CloseGuard guard) { close_guard = guard; }
bool window_close_held() { return close_held(); }

bool take_window_close() {
    // Kept in a local because clearing close_pending changes what close_held answers.
    const bool held = close_held();
    if (held) close_pending = false;
    return held;
}

void run_quit_handler() {
    // The handler may poll the pointer while it stops playback; those polls
    // must not start the handler again.
    if (handler_running) return;
    // Cleared before the handler runs, so a request that arrives meanwhile stays pending for a
    // later poll.
    quit_pending.store(false);
    close_pending = false;
    if (quit_handler == nullptr) end_process(0);
    // The destructor resets handler_running even when the handler leaves by an exception, such as
    // ProcessEnded.
    struct Running {
        Running() { handler_running = true; }
        ~Running() { handler_running = false; }
    } running;
    quit_handler();
}
