#pragma once
// After the speed changes the control table redraws the whole sample;
// packing redraws it itself.

#include <cstdint>

// False, with message_disk_full and the work area as it was, when the disk had
// no room for the new work area.
bool speed_up_part(int16_t interval);
void speed_down_part(int16_t interval);
void pack_work_area();
