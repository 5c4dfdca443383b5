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

// The up square steps the field on by one up to the toggle's last value
// (1, or 2 for the save format: PC.VOC, ATARI ST.SAM, PC.WAV), the down
// square back by one to 0; a click past either end does nothing.
void toggle_region(const Toggle& toggle, const PointerPoll& poll);
// Set the field (0 to its last value) and draw the squares and the label to match, as a
// click on a square does.
void set_toggle(const Toggle& toggle, uint8_t value);
