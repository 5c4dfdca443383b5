#pragma once
// The view of the work area and the marks in it, as the editor state holds
// them; nothing here draws.

#include <cstdint>

// The view becomes samples [start, end) at view_step = length / 639 (at
// least 1.0), with mark 1 at column 0 and mark 2 at 639, or at the view's
// length when it is shorter; the marked length is the view's length.
void set_view_and_marks(uint32_t start, uint32_t end);
