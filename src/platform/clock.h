#pragma once
#include <cstdint>

// Seconds of the system clock, as a DOS clock's seconds field: 0 to 59.
int clock_seconds();
void delay_ms(uint32_t milliseconds);
// Milliseconds of a steady clock, for waits that must last a given time: the
// test clock's time while it is on.
uint64_t clock_ms();

