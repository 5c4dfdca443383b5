#pragma once
// The speed changes of a part and packing: rebuilds of the work area.

#include <cstdint>

#include "edit/edit_frame.h"
#include "edit/outcome.h"

// Packing takes a rate down by a third; it is not done at or below this one.
inline constexpr int32_t lowest_packed_rate_hz = 6000;

// The last of every interval samples is dropped (interval: the setup's, 2 to
// 10). failed, with message_disk_full and the work area as it was, when the
// disk had no room for the new work area.
Outcome speed_up_part(SampleRange part, int16_t interval);
// Every interval-th sample is doubled (1 to 9).
Outcome speed_down_part(SampleRange part, int16_t interval);
// The whole work area becomes the marked part and is sped up by 3, at a
// third less rate; a rate at or just below lowest_packed_rate_hz has
// nothing to do. The rate is set only when done.
Outcome pack_work_area();
