#pragma once
// The readout fields of the main screen. Each is redrawn by filling its bar
// and writing its text with draw_shadow_text.

#include <cstdint>

// length_text from a length: "%08ld Byte", or "%09.3f Sec." when
// show_seconds is 1 (length / sample_rate in single precision).
void format_length_text(uint32_t length);
// mark1_text and mark2_text from mark1_x and mark2_x.
void format_mark_texts();
// Redraw from the texts the state holds.
void draw_length_readout();
void draw_mark1_readout();
void draw_mark2_readout();
// "%5d Hz" of sample_rate.
void draw_rate_readout();
// After the rate changed: the rate readout, and the length readout where it
// shows seconds.
void draw_rate_readouts();
// file_name in the name field of the status bar, clipped to the field, and
// an asterisk after it while the work area has unsaved changes.
void draw_name_field();
