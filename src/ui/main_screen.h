#pragma once

// The editor's one screen, in the chosen language, with its initial pressed
// states. Resets the toggles and the buffer numbers.
void draw_main_screen();
// Caption index with its top-left reference at (x, y) = box corner + 1.
void draw_caption(int x, int y, int index);
