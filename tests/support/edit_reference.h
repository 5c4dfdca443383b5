#pragma once
// The editing rules applied straight to samples in memory, for comparison
// with the streamed passes over "daten.tmp".

#include <cstddef>
#include <cstdint>
#include <vector>

// Every i of [first, end) becomes combine(halve(x[i]), y) with y the partner
// x[i - delay], softened by 4 - k quarters unless k is 4; the partners are
// the values before the effect.
std::vector<uint8_t> reference_delay_effect(const std::vector<uint8_t>& x, uint32_t first, uint32_t end,
                                            uint32_t delay, int k);
// v softened by one quarter, times times.
uint8_t reference_softened(uint8_t v, int times);
// Samples of every value, the same for the same seed.
std::vector<uint8_t> reference_noise(std::size_t count, uint32_t seed);
