/*
 * Turns pixels and font bits into text rows, so a failed comparison prints a readable picture.
 */
#include "support/screen_picture.h"

#include "platform/font.h"
#include "platform/graphics.h"

std::vector<std::string> screen_picture(int x1, int y1, int x2, int y2) {
    std::vector<std::string> rows;
    for (int y = y1; y <= y2; ++y) {
        std::string row;
        for (int x = x1; x <= x2; ++x) {
            const int c = read_pixel(x, y);
            // Colour 10 gives 'a'; the mask keeps the index within the sixteen digits.
            row.push_back(c == 0 ? '.' : "0123456789abcdef"[c & 15]);
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> glyph_picture(unsigned char code) {
    std::vector<std::string> rows;
    for (int row = 0; row < 8; ++row) {
        std::string line;
        // Bit 7 is the leftmost column: a row byte of 0xC1 gives "##.....#".
        for (int column = 0; column < 8; ++column) line.push_back((font_glyphs[code][row] & (0x80 >> column)) ? '#' : '.');
        rows.push_back(line);
    }
    return rows;
}
