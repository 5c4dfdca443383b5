#pragma once
#include <cstdint>

// delay in samples: 1800 hall, 3200 echo, 900 room.
void delay_effect_whole(uint16_t delay);
void delay_effect_part(uint16_t delay);
