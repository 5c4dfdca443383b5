/*
 * Draws into one shared surface that stores a colour number per pixel. The primitives end in
 * put_pixel or fill_rect, which clip to the screen and widen the dirty box; colour, style,
 * justification and size are state that the setters leave for later calls. Colour numbers become
 * RGB only in framebuffer_box_to_rgb, so a palette change alters the picture without redrawing. A
 * presenter reads the dirty box, converts it and then clears it.
 */
#include "platform/graphics.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/font.h"

namespace {

// The standard 16-colour set: 6 brown, 8 dark grey, 15 white.
constexpr std::array<int, 16> standard_palette = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

struct Surface {
    uint8_t pixels[screen_width * screen_height] = {};
    std::array<int, 16> palette = standard_palette;
    int colour = 15;
    int fill = 15;
    LineStyle line_style = LineStyle::solid;
    Justify justify = Justify::left;
    int text_size = 1;
    int position_x = 0;
    int position_y = 0;
    bool blanked = false;
    // The rows and columns changed since the window last presented.
    ScreenBox dirty = whole_screen_box;
};

Surface surface;

// One box covers all changes, so two pixels in opposite corners mark the whole screen.
void mark_dirty(int left, int top, int right, int bottom) { surface.dirty = united(surface.dirty, {left, top, right, bottom}); }

bool on_screen(int x, int y) { return x >= 0 && x < screen_width && y >= 0 && y < screen_height; }

void put_pixel(int x, int y, int c) {
    if (!on_screen(x, y)) return;
    surface.pixels[y * screen_width + x] = static_cast<uint8_t>(c);
    mark_dirty(x, y, x, y);
}

// Rows y1..y2, columns x1..x2 (inclusive, in any order), clipped to the screen.
void fill_rect(int x1, int y1, int x2, int y2, int c) {
    const int left = std::max(std::min(x1, x2), 0);
    const int right = std::min(std::max(x1, x2), screen_width - 1);
    const int top = std::max(std::min(y1, y2), 0);
    const int bottom = std::min(std::max(y1, y2), screen_height - 1);
    // Clipping leaves the bounds crossed when the rectangle is wholly off screen: columns 700 to
    // 710 become left 700, right 639. Without this return the memset count would be wrong.
    if (left > right || top > bottom) return;
    for (int y = top; y <= bottom; ++y) {
        std::memset(&surface.pixels[y * screen_width + left], c, static_cast<std::size_t>(right - left + 1));
    }
    mark_dirty(left, top, right, bottom);
}

// Bresenham from (x1, y1) to (x2, y2), both ends included, in the current
// colour and style. A thick line is three lines side by side: stacked for a
// line that runs more across than down, beside each other otherwise.
void plot_line(int x1, int y1, int x2, int y2) {
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int step_x = x1 < x2 ? 1 : -1;
    const int step_y = y1 < y2 ? 1 : -1;
    const bool mostly_across = dx >= -dy;
    const int c = surface.colour;
    // dy is held negative, so one error term serves both axes. From (0, 0) to (3, 1) dx is 3, dy
    // is -1 and error starts at 2; the pixels are (0, 0), (1, 0), (2, 1) and (3, 1).
    int error = dx + dy;
    int x = x1;
    int y = y1;
    for (int index = 0;; ++index) {
        switch (surface.line_style) {
        case LineStyle::solid:
            put_pixel(x, y, c);
            break;
        case LineStyle::dotted:
            // Two pixels on, two off, counted from the start of this line, so each line_to begins
            // the pattern again.
            if (index % 4 < 2) put_pixel(x, y, c);
            break;
        case LineStyle::thick:
            if (mostly_across) {
                for (int t = -1; t <= 1; ++t) put_pixel(x, y + t, c);
            } else {
                for (int t = -1; t <= 1; ++t) put_pixel(x + t, y, c);
            }
            break;
        }
        // Tested after drawing and before stepping, so a line whose ends coincide still sets its
        // one pixel.
        if (x == x2 && y == y2) break;
        // Taken once, before error changes, so that both axes decide on the same value and a
        // diagonal step stays possible.
        const int doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            x += step_x;
        }
        if (doubled <= dx) {
            error += dx;
            y += step_y;
        }
    }
}

}  // namespace

// Everything goes back to its initial value except blanked, which only screen_blank changes.
void reset_surface() {
    std::memset(surface.pixels, 0, sizeof surface.pixels);
    surface.palette = standard_palette;
    surface.colour = 15;
    surface.fill = 15;
    surface.line_style = LineStyle::solid;
    surface.justify = Justify::left;
    surface.text_size = 1;
    surface.position_x = 0;
    surface.position_y = 0;
    surface.dirty = whole_screen_box;
}

int max_x() { return screen_width - 1; }
int max_y() { return screen_height - 1; }

void set_palette_entry(int n, int value) {
    if (n < 0 || n > 15) return;
    surface.palette[static_cast<std::size_t>(n)] = value & 0x3F;
    // The picture changes although no colour number does.
    surface.dirty = whole_screen_box;
}

uint32_t palette_rgb(int n) {
    // A number outside 0 to 15 wraps here, whereas set_palette_entry ignores it.
    const int value = surface.palette[static_cast<std::size_t>(n & 0x0F)];
    // Each channel is 2 x its capital bit + its small bit, in thirds of full.
    const auto channel = [value](int capital_bit, int small_bit) {
        // Value 20 has bits 4 and 2 set: red gets 85 x 2 = 170, green 85 x 1 = 85 and blue 0,
        // which is 0xAA5500.
        return static_cast<uint32_t>(85 * (2 * ((value >> capital_bit) & 1) + ((value >> small_bit) & 1)));
    };
    return channel(2, 5) << 16 | channel(1, 4) << 8 | channel(0, 3);
}

void framebuffer_to_rgb(uint32_t* rgb) { framebuffer_box_to_rgb(rgb, whole_screen_box); }

// The box is not clipped, so it must lie within the screen; an empty one converts nothing. rgb is
// indexed as a whole frame, whatever the size of the box.
void framebuffer_box_to_rgb(uint32_t* rgb, const ScreenBox& box) {
    uint32_t colours[16] = {};
    for (int n = 0; n < 16; ++n) colours[n] = palette_rgb(n);
    for (int y = box.top; y <= box.bottom; ++y) {
        for (int x = box.left; x <= box.right; ++x) {
            const int i = y * screen_width + x;
            // The mask keeps the index inside the table, since put_pixel stores the low byte it is
            // given unmasked.
            rgb[i] = colours[surface.pixels[i] & 0x0F];
        }
    }
}

void set_colour(int c) { surface.colour = c & 0x0F; }
void set_fill(int c) { surface.fill = c & 0x0F; }
void set_line_style(LineStyle style) { surface.line_style = style; }
void set_text_justify(Justify horizontal) { surface.justify = horizontal; }
void set_text_size(int size) { surface.text_size = size == 3 ? 3 : 1; }

void draw_line(int x1, int y1, int x2, int y2) { plot_line(x1, y1, x2, y2); }

void move_to(int x, int y) {
    surface.position_x = x;
    surface.position_y = y;
}

void line_to(int x, int y) {
    plot_line(surface.position_x, surface.position_y, x, y);
    move_to(x, y);
}

void fill_bar(int x1, int y1, int x2, int y2) { fill_rect(x1, y1, x2, y2, surface.fill); }

void outlined_bar(int x1, int y1, int x2, int y2) {
    fill_rect(x1, y1, x2, y2, surface.fill);
    const int c = surface.colour;
    // The edges go on after the fill because both cover the border pixels. Drawn as rectangles,
    // they ignore the current line style.
    fill_rect(x1, y1, x2, y1, c);
    fill_rect(x1, y2, x2, y2, c);
    fill_rect(x1, y1, x1, y2, c);
    fill_rect(x2, y1, x2, y2, c);
}

// Centred text starts half its width left of x; right-justified text ends
// just left of x, so that x is the edge the text leans against.
void draw_text(int x, int y, std::string_view cp437_text) {
    const int size = surface.text_size;
    const int glyph_width = 8 * size;
    const int width = static_cast<int>(cp437_text.size()) * glyph_width;
    int left = x;
    // Three characters at size 1 are 24 pixels wide: with x = 100, centred text starts at 88, and
    // right-justified text covers 76 to 99.
    if (surface.justify == Justify::centre) left = x - width / 2;
    if (surface.justify == Justify::right) left = x - width;
    const int c = surface.colour;
    for (const char ch : cp437_text) {
        // The cast matters where char is signed: bytes above 127 would otherwise give a negative
        // index.
        const uint8_t* glyph = font_glyphs[static_cast<uint8_t>(ch)];
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                if ((glyph[row] & (0x80 >> column)) == 0) continue;
                const int px = left + column * size;
                const int py = y + row * size;
                if (size == 1) {
                    put_pixel(px, py, c);
                } else {
                    // At size 3 each glyph pixel becomes a 3 x 3 block.
                    fill_rect(px, py, px + size - 1, py + size - 1, c);
                }
            }
        }
        left += glyph_width;
    }
}

int read_pixel(int x, int y) {
    if (!on_screen(x, y)) return 0;
    return surface.pixels[y * screen_width + x];
}

SavedRect save_rect(int x1, int y1, int x2, int y2) {
    SavedRect saved;
    const int left = std::min(x1, x2);
    const int top = std::min(y1, y2);
    saved.width = std::abs(x2 - x1) + 1;
    saved.height = std::abs(y2 - y1) + 1;
    saved.pixels.assign(static_cast<std::size_t>(saved.width) * static_cast<std::size_t>(saved.height), 0);
    for (int row = 0; row < saved.height; ++row) {
        for (int column = 0; column < saved.width; ++column) {
            // Pixels off the screen read as 0, so the saved block keeps its full size;
            // restore_rect then drops those that fall outside again.
            saved.pixels[static_cast<std::size_t>(row * saved.width + column)] =
                static_cast<uint8_t>(read_pixel(left + column, top + row));
        }
    }
    return saved;
}

void restore_rect(int x, int y, const SavedRect& saved) {
    for (int row = 0; row < saved.height; ++row) {
        for (int column = 0; column < saved.width; ++column) {
            put_pixel(x + column, y + row, saved.pixels[static_cast<std::size_t>(row * saved.width + column)]);
        }
    }
}

// Drawing goes on changing pixels and the dirty box while blanked; this flag by itself stops none
// of the primitives.
void screen_blank(int blanked) {
    const bool was_blanked = surface.blanked;
    surface.blanked = blanked != 0;
    // What was drawn while blanked has to reach the window now.
    if (was_blanked && !surface.blanked) surface.dirty = whole_screen_box;
}

bool screen_blanked() { return surface.blanked; }

const uint8_t* framebuffer_pixels() { return surface.pixels; }
bool framebuffer_dirty() { return !surface.dirty.empty(); }
ScreenBox framebuffer_dirty_box() { return surface.dirty; }
// A default box has left 640 and right -1, which counts as empty, so the next change replaces it
// entirely.
void clear_framebuffer_dirty() { surface.dirty = ScreenBox{}; }
