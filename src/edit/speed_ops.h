#pragma once
#include <cstdint>

void speed_up_part(int16_t interval);
void speed_down_part(int16_t interval);
void pack_work_area();
