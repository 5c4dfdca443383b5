#pragma once
#include <cstdint>

// Seconds of the system clock, as a DOS clock's seconds field: 0 to 59.
int clock_seconds();
void delay_ms(uint32_t milliseconds);
// Milliseconds of a steady clock, for waits that must last a given time: the
// test clock's time while it is on.
uint64_t clock_ms();

// Tests: delay_ms and clock_ms run on a clock that only the test moves, so
// that a test can act inside a timed wait (the file selector's double click,
// its missing-disk report) however slow the machine is. Turning it off ends
// the delay under way.
void use_test_clock(bool on);
// Tests: moves the test clock on; a delay ends once the clock has passed
// its end.
void advance_test_clock(uint32_t milliseconds);
// Tests: what is left of the delay under way on the test clock, in
// milliseconds; 0 when the program is in none.
uint32_t test_clock_delay_left();
// Tests: how many delays have begun on the test clock since it was turned on.
int test_clock_delays_begun();
