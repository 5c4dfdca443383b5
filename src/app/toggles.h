#pragma once
// The up/down square pairs beside the effect, play and file buttons: the
// scope toggles choose the whole work area ("File") or the marked part, the
// two format toggles the format named on File Load and File Save.

#include <cstdint>
#include <span>

#include "core/editor_state.h"
#include "platform/pointer.h"
#include "ui/main_screen_layout.h"

struct Toggle {
    uint8_t EditorState::*field = nullptr;
    int up_square_index = 0;  // caption index; the down square is the next one
    ScreenRect label_bar;
    ScreenPoint up_text_at;
    ScreenPoint down_text_at;
    bool scope = true;  // scope toggle; false for a format toggle
};

// In the order the main loop tests them: Hall, Echo, Roomsound, Play,
// Volume Up, Volume Down, Fade In, Fade Out, the load and save formats,
// Backwards, Low Filter.
inline constexpr int toggles_before_mix_selector = 8;
extern const std::span<const Toggle> toggles;
extern const int toggle_count;

// The up square sets the field to 1, the down square back to 0; a click on
// the square already pressed does nothing.
void toggle_region(const Toggle& toggle, const PointerPoll& poll);
// Set the field (0 or 1) and draw the squares and the label to match, as a
// click on a square does.
void set_toggle(const Toggle& toggle, uint8_t value);
// The toggle of the format that File Load reads.
const Toggle& load_format_toggle();
