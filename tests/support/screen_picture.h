#pragma once
// Screen areas as small pictures: one string a row, '.' for colour 0 and a
// lower-case hex digit for any other colour number, so that a test states
// exactly which pixels a primitive must set.

#include <string>
#include <vector>

std::vector<std::string> screen_picture(int x1, int y1, int x2, int y2);
// The 8x8 glyph of a code page 437 byte as a picture: '#' set, '.' clear.
std::vector<std::string> glyph_picture(unsigned char code);
