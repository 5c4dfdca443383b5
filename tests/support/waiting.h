#pragma once
// Tests wait for the condition they need, never for a fixed time: a slow or
// busy machine only makes them take longer.

#include <chrono>
#include <functional>

// Far longer than any wait should take, even on a loaded two-core machine
// running the sanitizer build; reaching it means the condition never came.
inline constexpr std::chrono::seconds generous_deadline{60};

// Checks done until it holds (true) or the deadline has passed (false).
bool wait_until(const std::function<bool()>& done,
                std::chrono::steady_clock::duration deadline = generous_deadline);
