#include "edit/sample_rules.h"

#include <algorithm>
#include <cstring>

// Distances from the rest position are counted in whole quarters; what is
// below a quarter's step stays. No rule ever moves a sample past 127.

uint8_t halve(uint8_t v) {
    if (v > silence_value) return static_cast<uint8_t>(v - (v - silence_value) / 2);
    if (v < silence_value) return static_cast<uint8_t>(v + (silence_value - v) / 2);
    return v;
}

uint8_t soften(uint8_t v, int quarters) {
    if (v > silence_value) {
        const int t = (v - silence_value) / 4 * quarters;
        return v - t <= silence_value ? silence_value : static_cast<uint8_t>(v - t);
    }
    if (v < silence_value) {
        const int t = (silence_value - v) / 4 * quarters;
        return v + t >= silence_value ? silence_value : static_cast<uint8_t>(v + t);
    }
    return v;
}

uint8_t louden(uint8_t v, int quarters) {
    if (v > silence_value) {
        const int t = (v - silence_value) / 4 * quarters;
        return v + t >= 255 ? uint8_t{255} : static_cast<uint8_t>(v + t);
    }
    if (v < silence_value) {
        const int t = (silence_value - v) / 4 * quarters;
        return v - t <= 0 ? uint8_t{0} : static_cast<uint8_t>(v - t);
    }
    return v;
}

uint8_t combine(uint8_t a, uint8_t b) {
    if (a > b) {
        const int sum = a + (a - b);
        return sum > 255 ? uint8_t{255} : static_cast<uint8_t>(sum);
    }
    if (a < b) {
        const int difference = a - (b - a);
        return difference <= 0 ? uint8_t{0} : static_cast<uint8_t>(difference);
    }
    return a;
}

namespace {

// The rules of mix_pairs in closed form, as the compiler can work them many
// at a time in 16-bit lanes: halve(v) = v - (v - 127) / 2,
// soften(v, q) = v - (v - 127) / 4 * q (division toward zero; for q up to 4
// its limit at 127 never bites), and combine(x, y) = 2x - y held to 0..255.
template <int quarters>
inline uint8_t mix_pair(uint8_t a, uint8_t b) {
    const auto from_rest_a = static_cast<int16_t>(a - silence_value);
    const auto from_rest_b = static_cast<int16_t>(b - silence_value);
    const auto x = static_cast<int16_t>(a - from_rest_a / 2);
    const auto y = static_cast<int16_t>(b - from_rest_b / 4 * quarters);
    const auto mixed = static_cast<int16_t>(2 * x - y);
    return static_cast<uint8_t>(std::clamp<int16_t>(mixed, 0, 255));
}

// Pairs go through local copies in groups of this many, so that the group
// loop has a fixed length and nothing it touches can overlap.
constexpr uint32_t pair_group = 32;

template <int quarters>
void mix_pairs_at(uint8_t* out, const uint8_t* a, const uint8_t* b, uint32_t count) {
    uint32_t j = 0;
    for (; j + pair_group <= count; j += pair_group) {
        uint8_t group_a[pair_group];
        uint8_t group_b[pair_group];
        uint8_t mixed[pair_group];
        std::memcpy(group_a, a + j, pair_group);
        std::memcpy(group_b, b + j, pair_group);
        for (uint32_t i = 0; i < pair_group; ++i) mixed[i] = mix_pair<quarters>(group_a[i], group_b[i]);
        std::memcpy(out + j, mixed, pair_group);
    }
    for (; j < count; ++j) out[j] = mix_pair<quarters>(a[j], b[j]);
}

}  // namespace

void mix_pairs(uint8_t* out, const uint8_t* a, const uint8_t* b, uint32_t count, int k) {
    switch (4 - k) {
    case 0: return mix_pairs_at<0>(out, a, b, count);
    case 1: return mix_pairs_at<1>(out, a, b, count);
    case 2: return mix_pairs_at<2>(out, a, b, count);
    case 3: return mix_pairs_at<3>(out, a, b, count);
    default: return mix_pairs_at<4>(out, a, b, count);
    }
}
