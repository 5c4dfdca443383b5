#pragma once
// How alike two runs of samples are, for results that no rule makes equal
// byte for byte (a resampler's, a fade's).

#include <cstdint>
#include <vector>

// The correlation coefficient of the two over the length they have in common.
double correlation(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
