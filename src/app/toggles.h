#pragma once
// The up/down square pairs beside the effect, play and file buttons, as the
// main screen's control records give them.

#include <cstdint>
#include <span>

#include "platform/pointer.h"
#include "ui/main_screen_layout.h"

// The toggles of the controls that have one, in the order of Control,
// gathered from the control table.
extern const std::span<const Toggle> toggles;

// The toggle that sets this field.
const Toggle& toggle_of(uint8_t EditorState::*field);

// The up square sets the field to 1, the down square back to 0; a click on
// the square already pressed does nothing.
void toggle_region(const Toggle& toggle, const PointerPoll& poll);
// Set the field (0 or 1) and draw the squares and the label to match, as a
// click on a square does.
void set_toggle(const Toggle& toggle, uint8_t value);
