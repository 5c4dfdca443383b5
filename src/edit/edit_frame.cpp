#include "edit/edit_frame.h"

// Placeholder until this part is written.
uint32_t mark_sample(int) { return 0; }
SampleRange marked_part() { return {}; }
SampleRange scope_range(uint8_t) { return {}; }
void in_place_pass(uint32_t, uint32_t, uint8_t*, uint32_t, const BlockChange&) {}
void pad_with_silence(uint32_t) {}
void replace_work_area(const char*) {}
