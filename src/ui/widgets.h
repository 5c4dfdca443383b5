#pragma once
// The four routines that give the screen its look: raised boxes, buttons
// that sink by one pixel, and text drawn twice with a one-pixel offset.

#include <string_view>

#include "core/screen_rect.h"

// Leaves drawing colour 15 and fill colour 7 set.
void draw_raised_box(int x1, int y1, int x2, int y2);
void press_button(int x1, int y1, int x2, int y2);
void release_button(int x1, int y1, int x2, int y2);
// A flat panel: white outline, the given fill, and a dark shadow line over
// its bottom and right edges (message box, record box, start dialog).
void draw_shadowed_panel(int x1, int y1, int x2, int y2, int fill);
// Code page 437 text in colour c1 at (x, y) and c2 at (x+1, y+1); with
// plain_colours 1 the pair is always (8, 15).
void draw_shadow_text(int x, int y, std::string_view cp437_text, int c1, int c2);

inline void draw_raised_box(const ScreenRect& box) { draw_raised_box(box.x1, box.y1, box.x2, box.y2); }
inline void press_button(const ScreenRect& box) { press_button(box.x1, box.y1, box.x2, box.y2); }
inline void release_button(const ScreenRect& box) { release_button(box.x1, box.y1, box.x2, box.y2); }
