#pragma once
// The four routines that give the screen its look: raised boxes, buttons
// that sink by one pixel, and text drawn twice with a one-pixel offset.

#include <string_view>

// Leaves drawing colour 15 and fill colour 7 set.
void draw_raised_box(int x1, int y1, int x2, int y2);
void press_button(int x1, int y1, int x2, int y2);
void release_button(int x1, int y1, int x2, int y2);
// Code page 437 text in colour c1 at (x, y) and c2 at (x+1, y+1); with
// plain_colours 1 the pair is always (8, 15).
void draw_shadow_text(int x, int y, std::string_view cp437_text, int c1, int c2);
