#include "ui/widgets.h"

// Placeholder until this part is written.
void draw_raised_box(int, int, int, int) {}
void press_button(int, int, int, int) {}
void release_button(int, int, int, int) {}
void draw_shadow_text(int, int, std::string_view, int, int) {}
