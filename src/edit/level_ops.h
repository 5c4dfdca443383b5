#pragma once
// Louder, softer, fades, the noise filter and silence: in-place passes that
// keep the length of the work area. The control table redraws the whole
// sample after each.

void volume_up();
void volume_down();
void noise_filter();
void silence_part();
void fade_in();
void fade_out();
