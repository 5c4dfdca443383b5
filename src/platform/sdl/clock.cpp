/*
 * Tells the time and sleeps, by the system's steady clock or, when switched on, by a test clock
 * that moves only when advanced. One mutex guards all the test state, and a delay on the test
 * clock waits on the condition variable until the time reaches its end.
 */
#include "platform/clock.h"
#include "platform/clock_testing.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// The program delays on one thread; a test drives the clock from another.
struct TestClock {
    std::mutex mutex;
    std::condition_variable moved;
    bool on = false;
    uint64_t now_ms = 0;
    uint64_t delay_end_ms = 0;
    bool in_delay = false;
    int delays_begun = 0;
};

TestClock test_clock;

}  // namespace

void delay_ms(uint32_t milliseconds) {
    std::unique_lock lock(test_clock.mutex);
    if (!test_clock.on) {
        // Released before the real sleep, which would otherwise block every other clock call for
        // its whole length.
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return;
    }
    test_clock.delay_end_ms = test_clock.now_ms + milliseconds;
    test_clock.in_delay = true;
    ++test_clock.delays_begun;
    // A 50 ms delay begun at 100 ends at 150: an advance to 130 wakes it only to wait again.
    // Switching the test clock off ends it too.
    test_clock.moved.wait(lock, [] { return !test_clock.on || test_clock.now_ms >= test_clock.delay_end_ms; });
    test_clock.in_delay = false;
}

uint64_t clock_ms() {
    {
        const std::lock_guard lock(test_clock.mutex);
        if (test_clock.on) return test_clock.now_ms;
    }
    const auto since_start = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since_start).count());
}

void use_test_clock(bool on) {
    const std::lock_guard lock(test_clock.mutex);
    test_clock.on = on;
    test_clock.now_ms = 0;
    test_clock.delays_begun = 0;
    test_clock.moved.notify_all();
}

void advance_test_clock(uint32_t milliseconds) {
    const std::lock_guard lock(test_clock.mutex);
    test_clock.now_ms += milliseconds;
    test_clock.moved.notify_all();
}

uint32_t test_clock_delay_left() {
    const std::lock_guard lock(test_clock.mutex);
    // in_delay stays set until the woken thread runs, so the end time is checked as well; the
    // unsigned subtraction below would otherwise wrap.
    if (!test_clock.in_delay || test_clock.now_ms >= test_clock.delay_end_ms) return 0;
    return static_cast<uint32_t>(test_clock.delay_end_ms - test_clock.now_ms);
}

int test_clock_delays_begun() {
    const std::lock_guard lock(test_clock.mutex);
    return test_clock.delays_begun;
}
