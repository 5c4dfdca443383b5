#pragma once
#include <cstdint>

// Seconds of the system clock, as a DOS clock's seconds field: 0 to 59.
int clock_seconds();
void delay_ms(uint32_t milliseconds);
