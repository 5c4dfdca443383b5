#pragma once
// The per-sample arithmetic shared by the operations. Samples are unsigned
// bytes; 127 is the rest position.

#include <cstdint>

inline constexpr uint8_t silence_value = 127;

uint8_t halve(uint8_t v);
uint8_t soften(uint8_t v, int quarters);
uint8_t louden(uint8_t v, int quarters);
uint8_t combine(uint8_t a, uint8_t b);
