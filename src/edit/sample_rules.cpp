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

// v / 2^shift rounded toward zero, in shifts: a negative v is first raised
// by 2^shift - 1. Written out, since a compiler that turns a scalar division
// into these shifts by itself may still divide lane by lane in vector code
// (clang for WebAssembly does).
template <int shift>
inline int16_t toward_zero_shifted(int16_t v) {
    return static_cast<int16_t>((v + ((v >> 15) & ((1 << shift) - 1))) >> shift);
}

// The rules of mix_pairs in closed form, as the compiler can work them many
// at a time in 16-bit lanes: halve(v) = v - (v - 127) / 2,
// soften(v, q) = v - (v - 127) / 4 * q (division toward zero; for q up to 4
// its limit at 127 never bites), and combine(x, y) = 2x - y held to 0..255.
template <int quarters>
inline uint8_t mix_pair(uint8_t a, uint8_t b) {
    const auto from_rest_a = static_cast<int16_t>(a - silence_value);
    const auto from_rest_b = static_cast<int16_t>(b - silence_value);
    const auto x = static_cast<int16_t>(a - toward_zero_shifted<1>(from_rest_a));
    const auto y = static_cast<int16_t>(b - toward_zero_shifted<2>(from_rest_b) * quarters);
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

// The level passes in the same closed forms, in 16-bit lanes: louden(v, q) =
// v + (v - 127) / 4 * q held to 0..255, soften(v, q) = v - (v - 127) / 4 * q.
// Each group is a loop of fixed length, which the compiler turns into vector
// instructions even where it vectorises only the cheapest loops: GCC at -O2
// (RelWithDebInfo) works a group 16 samples an instruction with plain SSE2,
// where a loop of unknown length would stay one sample at a time. That is
// what makes them two to seven times faster than a look-up in a table of
// the rule (bench/level_kernels_bench.cpp).
constexpr uint32_t level_group = 64;

template <typename Rule>
void in_groups(uint8_t* samples, uint32_t count, Rule rule) {
    uint32_t j = 0;
    for (; j + level_group <= count; j += level_group) {
        uint8_t* group = samples + j;
        for (uint32_t i = 0; i < level_group; ++i) group[i] = rule(group[i]);
    }
    for (; j < count; ++j) samples[j] = rule(samples[j]);
}

inline int16_t quarter_steps(uint8_t v) { return toward_zero_shifted<2>(static_cast<int16_t>(v - silence_value)); }

template <int quarters>
void louden_at(uint8_t* samples, uint32_t count) {
    in_groups(samples, count, [](uint8_t v) {
        const auto louder = static_cast<int16_t>(v + quarter_steps(v) * quarters);
        return static_cast<uint8_t>(std::clamp<int16_t>(louder, 0, 255));
    });
}

template <int quarters>
void soften_at(uint8_t* samples, uint32_t count) {
    in_groups(samples, count, [](uint8_t v) { return static_cast<uint8_t>(v - quarter_steps(v) * quarters); });
}

}  // namespace

void louden_block(uint8_t* samples, uint32_t count, int quarters) {
    switch (quarters) {
    case 0: return;
    case 1: return louden_at<1>(samples, count);
    case 2: return louden_at<2>(samples, count);
    case 3: return louden_at<3>(samples, count);
    case 4: return louden_at<4>(samples, count);
    default:
        for (uint32_t i = 0; i < count; ++i) samples[i] = louden(samples[i], quarters);
    }
}

void soften_block(uint8_t* samples, uint32_t count, int quarters) {
    switch (quarters) {
    case 0: return;
    case 1: return soften_at<1>(samples, count);
    case 2: return soften_at<2>(samples, count);
    case 3: return soften_at<3>(samples, count);
    case 4: return soften_at<4>(samples, count);
    default:
        for (uint32_t i = 0; i < count; ++i) samples[i] = soften(samples[i], quarters);
    }
}

// Within the width is one unsigned comparison of bytes: v - lowest wraps
// below lowest.
void filter_block(uint8_t* samples, uint32_t count, int width) {
    const auto lowest = static_cast<uint8_t>(std::max(silence_value - 1 - width, 0));
    const auto span = static_cast<uint8_t>(std::min(silence_value + 1 + width, 255) - lowest);
    in_groups(samples, count, [=](uint8_t v) {
        return static_cast<uint8_t>(v - lowest) <= span ? silence_value : v;
    });
}

void silence_block(uint8_t* samples, uint32_t count) { std::memset(samples, silence_value, count); }

void mix_pairs(uint8_t* out, const uint8_t* a, const uint8_t* b, uint32_t count, int k) {
    switch (4 - k) {
    case 0: return mix_pairs_at<0>(out, a, b, count);
    case 1: return mix_pairs_at<1>(out, a, b, count);
    case 2: return mix_pairs_at<2>(out, a, b, count);
    case 3: return mix_pairs_at<3>(out, a, b, count);
    default: return mix_pairs_at<4>(out, a, b, count);
    }
}
