#pragma once

void clear_wave_view();
// The trace of the current view, straight from "daten.tmp"; nothing when the
// file cannot be opened.
void draw_wave();
// The mark bar: black across the screen, green from mark1_x to mark2_x.
// Leaves solid thin lines set.
void draw_mark_bar();
// View = the whole work area, marks reset, trace, mark bar and readouts redrawn.
void show_whole_sample();
