#pragma once

// The editor's one screen, in the chosen language, with its initial pressed
// states. Resets the toggles and the buffer numbers.
void draw_main_screen();
