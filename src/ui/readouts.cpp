#include "ui/readouts.h"

// Placeholder until this part is written.
void format_length_text(uint32_t) {}
void format_mark_texts() {}
void draw_length_readout() {}
void draw_mark1_readout() {}
void draw_mark2_readout() {}
void draw_rate_readout() {}
void draw_name_field() {}
