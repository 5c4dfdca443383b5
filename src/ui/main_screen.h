#pragma once

#include <span>

#include "ui/main_screen_controls.h"

// The records of the buttons the screen draws and resets: start-up hands in
// the control table; until then the screen has no buttons.
void set_main_screen_controls(std::span<const ControlFace> records);

// The editor's one screen, in the chosen language, with its initial pressed
// states. Resets the toggles and the buffer numbers.
void draw_main_screen();
// The Undo and Redo fields of the status bar, each greyed while there is
// nothing for it to take back or bring again.
void draw_history_fields(bool undo_available, bool redo_available);
