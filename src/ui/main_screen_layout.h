#pragma once
// Where everything of the main screen lies. Every rectangle of the screen is
// written once: here, in main_screen_controls.h for the small squares, or in
// the record of its button; the drawing, the hit tests and the handlers read
// it.
// Rectangles are inclusive corners; a bottom edge of 480 lies one row below
// the screen, so such boxes show no bottom outline.

#include "core/screen_rect.h"
#include "ui/main_screen_controls.h"

// Areas above the button field.
inline constexpr ScreenRect wave_view_area{0, 0, 639, 255};
inline constexpr int wave_centre_y = 128;
inline constexpr int view_border_y = 256;
inline constexpr int mark_bar_y = 262;
inline constexpr ScreenRect progress_strip{0, 271, 639, 281};
inline constexpr ScreenRect progress_frame{1, 271, 638, 281};
inline constexpr ScreenRect status_name_part{1, 285, 165, 299};
inline constexpr ScreenRect status_title_part{165, 285, 638, 299};
// Fields of the status bar's free right end, over the title part: Undo and
// Redo, each where a click on it is to be taken.
inline constexpr ScreenRect undo_field{518, 285, 578, 299};
inline constexpr ScreenRect redo_field{578, 285, 638, 299};

// Readout panels: grey face, black outline, sunken upper-left edges.
inline constexpr ScreenRect mark1_panel{480, 300, 560, 330};
inline constexpr ScreenRect mark2_panel{560, 300, 639, 330};
inline constexpr ScreenRect length_panel{480, 330, 624, 360};
inline constexpr ScreenRect rate_panel{480, 390, 585, 420};

// The arrow squares of the panels.
inline constexpr ScreenRect mark1_left_square{480, 315, 495, 330};
inline constexpr ScreenRect mark1_right_square{545, 315, 560, 330};
inline constexpr ScreenRect mark2_left_square{560, 315, 575, 330};
inline constexpr ScreenRect mark2_right_square{624, 315, 639, 330};
inline constexpr ScreenRect seconds_up_square{624, 330, 639, 345};
inline constexpr ScreenRect seconds_down_square{624, 345, 639, 360};  // starts pressed
inline constexpr ScreenRect rate_up_square = square_box(67);
inline constexpr ScreenRect rate_down_square = square_box(68);

// Readout fields: the bar that is cleared and where the text goes.
struct ReadoutField {
    ScreenRect bar;
    ScreenPoint text;
};
inline constexpr ReadoutField length_field{{490, 346, 614, 359}, {499, 349}};
inline constexpr ReadoutField mark1_field{{505, 316, 535, 329}, {509, 319}};
inline constexpr ReadoutField mark2_field{{585, 316, 615, 329}, {589, 319}};
inline constexpr ReadoutField rate_field{{500, 406, 566, 419}, {502, 409}};
inline constexpr ReadoutField name_field{{58, 286, 164, 298}, {60, 288}};
