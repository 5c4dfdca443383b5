#include "edit/level_ops.h"

// Placeholder until this part is written.
void volume_up() {}
void volume_down() {}
void noise_filter() {}
void silence_part() {}
void fade_in() {}
void fade_out() {}
