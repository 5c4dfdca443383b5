#pragma once
#include <cstdint>

// The 8x8 glyph of every code page 437 byte, top row first, bit 7 the leftmost
// pixel. Built from the console font when the program is built.
extern const uint8_t font_glyphs[256][8];
