#pragma once
// The two marks, the length between them and the zoom to the marked part.

#include <cstdint>

#include "platform/pointer.h"

// trunc((mark2_x * view_step + view_start) - (mark1_x * view_step + view_start)),
// both sums in double precision: it can be one less than m2 - m1. Each mark
// move makes it the marked length.
uint32_t length_between_marks();

// The mark regions of a pass: a click in the waveform area or on the mark
// bar, or one of the two arrow squares under each mark readout.
void mark1_region(const PointerPoll& poll);
void mark2_region(const PointerPoll& poll);

// Zoom the view to the marked part [m1, m2); the Show Part record of the
// control table presses and releases its button around it.
void show_part();
