#pragma once
// Checks shared by the tests of the editing operations: exact sample ranges for the marks, the progress strip, and the
// whole-sample redraw that ends an operation.

#include <cstdint>
#include <vector>

#include "app/control_table.h"
#include "edit/outcome.h"

// A control's action alone: its operation on the scope, buffer and setting
// the editor holds, as its command passes them, without the command's checks,
// progress text, message and redraw.
Outcome run_action(Control control);

// Marks that select exactly [m1, m2) of a work area of any length: the view
// starts at m1 and mark 2 sits at column 512, where m2 - m1 divides exactly.
void mark_samples(uint32_t m1, uint32_t m2);

// Paint the progress strip (and nothing else) in a colour no operation uses,
// so that a test sees whether the strip was shown and cleared.
void paint_progress_strip();
// True when clear_progress has blanked the painted strip.
bool progress_strip_cleared();
// True when the strip still holds the paint: no progress text came and went.
bool progress_strip_untouched();

// Disturb the view, the marks and the readout texts, so that a test sees
// whether show_whole_sample ran afterwards.
void disturb_view();
// The view covers the whole work area again, the marks are reset and the
// length readout shows sample_count.
void expect_whole_view_shown();

