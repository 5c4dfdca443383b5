#include "platform/clock.h"

#include <emscripten.h>

// A wait hands the tab to the browser, which goes on answering meanwhile.
void delay_ms(uint32_t milliseconds) { emscripten_sleep(milliseconds); }

uint64_t clock_ms() { return static_cast<uint64_t>(emscripten_get_now()); }
