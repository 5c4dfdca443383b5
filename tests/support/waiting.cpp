/*
 * Polls a condition until it holds or a steady-clock deadline passes.
 */
#include "support/waiting.h"

#include <thread>

bool wait_until(const std::function<bool()>& done, std::chrono::steady_clock::duration deadline) {
    const auto give_up = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        // Tested after done(), so even a zero deadline checks the condition once.
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}
