#pragma once
// After the speed changes the control table redraws the whole sample;
// packing redraws it itself.

#include <cstdint>

// Packing takes a rate down by a third; it is not done at or below this one.
inline constexpr int32_t lowest_packed_rate_hz = 6000;

// False, with message_disk_full and the work area as it was, when the disk had
// no room for the new work area.
bool speed_up_part(int16_t interval);
void speed_down_part(int16_t interval);
void pack_work_area();
