#include "ui/wave_view.h"

// Placeholder until this part is written.
void clear_wave_view() {}
void draw_wave() {}
void show_whole_sample() {}
