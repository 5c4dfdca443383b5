#include "platform/clock.h"

// Placeholder until this part is written.
int clock_seconds() { return 0; }
void delay_ms(uint32_t) {}
