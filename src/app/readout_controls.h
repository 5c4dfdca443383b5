#pragma once
// The squares beside two readouts: the seconds toggle of the length readout
// and the stepper of the sample rate.

#include "platform/pointer.h"

inline constexpr int lowest_stepped_rate_hz = 4000;
inline constexpr int highest_stepped_rate_hz = 23000;

// Up: the length readout in seconds; down: in bytes. Never repeated.
void seconds_toggle_region(const PointerPoll& poll);
// +/- 100 Hz with the left button, 1000 Hz with the right as long as that
// stays within 4000 to 23000 Hz; repeats while held.
void rate_stepper_region(const PointerPoll& poll);
