#pragma once
// What only tests use of the clock: a clock that only the test moves.

#include <cstdint>

// delay_ms and clock_ms run on a clock that only the test moves, so
// that a test can act inside a timed wait (the file selector's double click,
// its missing-disk report) however slow the machine is. Turning it off ends
// the delay under way.
void use_test_clock(bool on);
// Moves the test clock on; a delay ends once the clock has passed
// its end.
void advance_test_clock(uint32_t milliseconds);
// What is left of the delay under way on the test clock, in
// milliseconds; 0 when the program is in none.
uint32_t test_clock_delay_left();
// How many delays have begun on the test clock since it was turned on.
int test_clock_delays_begun();
