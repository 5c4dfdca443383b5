#include "platform/graphics.h"

// Placeholder until this part is written.
namespace { uint8_t pixels[screen_width * screen_height] = {}; }
bool graphics_mode() { return true; }
void text_mode() {}
int max_x() { return 639; }
int max_y() { return 479; }
void set_palette_entry(int, int) {}
uint32_t palette_rgb(int) { return 0; }
void set_colour(int) {}
void set_fill(int) {}
void set_line_style(LineStyle) {}
void set_text_justify(Justify) {}
void set_text_size(int) {}
void draw_line(int, int, int, int) {}
void move_to(int, int) {}
void line_to(int, int) {}
void fill_bar(int, int, int, int) {}
void outlined_bar(int, int, int, int) {}
void draw_text(int, int, std::string_view) {}
int read_pixel(int x, int y) { return pixels[y * screen_width + x]; }
SavedRect save_rect(int, int, int, int) { return {}; }
void restore_rect(int, int, const SavedRect&) {}
void screen_blank(int) {}
bool screen_blanked() { return false; }
const uint8_t* framebuffer_pixels() { return pixels; }
bool framebuffer_dirty() { return false; }
void clear_framebuffer_dirty() {}
