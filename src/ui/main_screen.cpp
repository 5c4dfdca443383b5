#include "ui/main_screen.h"

// Placeholder until this part is written.
void draw_main_screen() {}
void draw_caption(int, int, int) {}
