#pragma once
// Backwards and Part Delete.

#include <cstdint>

#include "edit/edit_frame.h"
#include "edit/outcome.h"

// Both may write a new work area beside the old one: they need more free
// space than the work area's samples and this.
inline constexpr uint32_t rebuild_space_margin = 40;

// A range of one block is reversed as one in_place pass; a longer one of at
// most half the work area in place from both ends, an in_place change; a
// longer one through the pass file, a new_work_area change.
Outcome reverse_samples(SampleRange range);
Outcome delete_part(SampleRange part);
