#pragma once
// The 640x480 surface of 16 colour numbers and the primitives that draw into
// it. Only these primitives touch the framebuffer; the window shows it.
// Coordinates are inclusive pixels, x to the right, y downwards.

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

inline constexpr int screen_width = 640;
inline constexpr int screen_height = 480;

// Inclusive pixel bounds; the default box is empty.
struct ScreenBox {
    int left = screen_width;
    int top = screen_height;
    int right = -1;
    int bottom = -1;
    constexpr bool empty() const { return left > right || top > bottom; }
};
inline constexpr ScreenBox whole_screen_box{0, 0, screen_width - 1, screen_height - 1};

// The smallest box that holds both.
constexpr ScreenBox united(const ScreenBox& a, const ScreenBox& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

enum class LineStyle { solid, dotted, thick };
enum class Justify { left, centre, right };

// Clear to colour 0, reset colour, fill, line style, justification, text
// size and the standard 16-colour palette.
void reset_surface();
// Enter graphics: reset_surface, then open or show the window when one is in
// use. Returns false when the surface cannot be started. This and text_mode
// are the window's (window.cpp), which shows the surface.
bool graphics_mode();
// Back to the console: the window is hidden.
void text_mode();
// Largest x and y of the surface (639 and 479 once graphics are started).
int max_x();
int max_y();

// n shows the 6-bit hardware value (bits 5..0 = r g b R G B).
void set_palette_entry(int n, int value);
// 0x00RRGGBB of colour number n as the window shows it.
uint32_t palette_rgb(int n);
// The whole frame as the window shows it: screen_width * screen_height
// 0x00RRGGBB values, row by row.
void framebuffer_to_rgb(uint32_t* rgb);
// The same for the pixels inside box only; the rest of rgb is left alone.
void framebuffer_box_to_rgb(uint32_t* rgb, const ScreenBox& box);

void set_colour(int c);
void set_fill(int c);
void set_line_style(LineStyle style);
void set_text_justify(Justify horizontal);  // text top is always at y
void set_text_size(int size);               // 1 or 3

void draw_line(int x1, int y1, int x2, int y2);
void move_to(int x, int y);
void line_to(int x, int y);
void fill_bar(int x1, int y1, int x2, int y2);
void outlined_bar(int x1, int y1, int x2, int y2);
// Text in code page 437 bytes; only glyph pixels are set.
void draw_text(int x, int y, std::string_view cp437_text);
int read_pixel(int x, int y);

struct SavedRect {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};
SavedRect save_rect(int x1, int y1, int x2, int y2);
void restore_rect(int x, int y, const SavedRect& saved);

// 1: nothing new reaches the window until screen_blank(0).
void screen_blank(int blanked);
bool screen_blanked();

// The colour numbers, row by row, screen_width * screen_height bytes.
const uint8_t* framebuffer_pixels();
// Set whenever a primitive changes a pixel; the window clears it when it presents.
bool framebuffer_dirty();
// What changed since then: the bounds of every pixel set, empty when clean.
ScreenBox framebuffer_dirty_box();
void clear_framebuffer_dirty();
