#pragma once

void clear_wave_view();
// The trace of the current view, straight from "daten.tmp".
void draw_wave();
// View = the whole work area, marks reset, trace, mark bar and readouts redrawn.
void show_whole_sample();
