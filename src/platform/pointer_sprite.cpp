/*
 * Paints a small arrow from a table of characters into a frame of pixels, cell by cell, leaving
 * the frame untouched under blank cells and dropping cells beyond its edges.
 */
#include "platform/pointer_sprite.h"

#include "platform/graphics.h"

namespace {

// 'B' outline, 'W' face, ' ' lets the frame show through. The tip is (0, 0).
constexpr const char* arrow[pointer_sprite_height] = {
    "B           ",
    "BB          ",
    "BWB         ",
    "BWWB        ",
    "BWWWB       ",
    "BWWWWB      ",
    "BWWWWWB     ",
    "BWWWWWWB    ",
    "BWWWWWWWB   ",
    "BWWWWWWWWB  ",
    "BWWWWWWWWWB ",
    "BWWWWWWBBBBB",
    "BWWWBWWB    ",
    "BWWBBWWB    ",
    "BWB  BWWB   ",
    "BB   BWWB   ",
    "B     BWWB  ",
    "      BWWB  ",
    "       BB   ",
};

}  // namespace

void lay_pointer_sprite(uint32_t* rgb, int x, int y) {
    for (int row = 0; row < pointer_sprite_height; ++row) {
        const int py = y + row;
        if (py < 0 || py >= screen_height) continue;
        for (int column = 0; column < pointer_sprite_width; ++column) {
            const int px = x + column;
            // Tested for each cell, so an arrow partly outside keeps the part that fits: with a
            // width of 640 and x = 635, columns 0 to 4 are drawn. Without it the rest would land
            // at the start of the next row.
            if (px < 0 || px >= screen_width) continue;
            const char cell = arrow[row][column];
            if (cell == ' ') continue;
            rgb[py * screen_width + px] = cell == 'B' ? 0x000000u : 0xFFFFFFu;
        }
    }
}
