#pragma once
#include <cstdint>

// The delay of each effect in samples.
inline constexpr uint16_t hall_delay = 1800;
inline constexpr uint16_t echo_delay = 3200;
inline constexpr uint16_t room_delay = 900;

// delay: one of the three above.
void delay_effect_whole(uint16_t delay);
void delay_effect_part(uint16_t delay);
