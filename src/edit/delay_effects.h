#pragma once
// Hall, echo and room: each sample mixed with the one delay samples before
// it, at quarters (the setup's level of the delayed copy, 1 to 4) of that
// one's level.

#include <cstdint>

#include "edit/edit_frame.h"
#include "edit/outcome.h"

// The delay of each effect in samples.
inline constexpr uint16_t hall_delay = 1800;
inline constexpr uint16_t echo_delay = 3200;
inline constexpr uint16_t room_delay = 900;

// delay: one of the three above. The whole sample grows by the delay, for
// the delayed copy of its end.
Outcome delay_effect_whole(uint16_t delay, int quarters);
// A part grows into the delay samples after it; a part too short for the
// windows has nothing to do.
Outcome delay_effect_part(SampleRange part, uint16_t delay, int quarters);
