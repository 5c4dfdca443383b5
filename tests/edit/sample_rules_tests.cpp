#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "edit/sample_rules.h"

namespace {

enum class Rule { halve, soften, louden, combine };

struct RuleCase {
    Rule rule;
    int v;
    int second;  // quarters, or b of combine; unused by halve
    int expected;
};

int apply(const RuleCase& c) {
    const uint8_t v = static_cast<uint8_t>(c.v);
    switch (c.rule) {
        case Rule::halve: return halve(v);
        case Rule::soften: return soften(v, c.second);
        case Rule::louden: return louden(v, c.second);
        case Rule::combine: return combine(v, static_cast<uint8_t>(c.second));
    }
    return -1;
}

const char* rule_name(Rule rule) {
    switch (rule) {
        case Rule::halve: return "halve";
        case Rule::soften: return "soften";
        case Rule::louden: return "louden";
        case Rule::combine: return "combine";
    }
    return "?";
}

TEST(SampleRules, WorkedValues) {
    const RuleCase cases[] = {
        {Rule::halve, 255, 0, 191},   {Rule::halve, 254, 0, 191},   {Rule::halve, 128, 0, 128},
        {Rule::halve, 0, 0, 63},      {Rule::halve, 126, 0, 126},   {Rule::halve, 127, 0, 127},
        {Rule::soften, 255, 1, 223},  {Rule::soften, 255, 3, 159},  {Rule::soften, 0, 2, 62},
        {Rule::soften, 0, 3, 93},     {Rule::soften, 130, 4, 130},  {Rule::soften, 131, 4, 127},
        {Rule::soften, 133, 4, 129},  {Rule::soften, 121, 4, 125},  {Rule::soften, 131, 1, 130},
        {Rule::soften, 129, 1, 129},  {Rule::soften, 255, 0, 255},  {Rule::soften, 0, 4, 124},
        {Rule::louden, 167, 4, 207},  {Rule::louden, 200, 4, 255},  {Rule::louden, 130, 4, 130},
        {Rule::louden, 87, 1, 77},    {Rule::louden, 87, 4, 47},    {Rule::louden, 40, 4, 0},
        {Rule::louden, 255, 4, 255},  {Rule::louden, 0, 4, 0},      {Rule::louden, 191, 4, 255},
        {Rule::combine, 200, 100, 255}, {Rule::combine, 150, 140, 160}, {Rule::combine, 100, 150, 50},
        {Rule::combine, 20, 127, 0},  {Rule::combine, 191, 127, 255}, {Rule::combine, 191, 255, 127},
        {Rule::combine, 127, 159, 95}, {Rule::combine, 127, 93, 161}, {Rule::combine, 64, 128, 0},
        // One step inside each limit: the sample stays just short of it.
        {Rule::louden, 229, 1, 254},  {Rule::louden, 212, 2, 254},  {Rule::louden, 200, 3, 254},
        {Rule::louden, 26, 1, 1},     {Rule::louden, 43, 2, 1},     {Rule::louden, 55, 3, 1},
        {Rule::soften, 131, 3, 128},  {Rule::soften, 123, 3, 126},  {Rule::soften, 132, 4, 128},
        {Rule::soften, 6, 4, 126},    {Rule::combine, 200, 146, 254}, {Rule::combine, 50, 99, 1},
    };
    for (const RuleCase& c : cases) {
        EXPECT_EQ(apply(c), c.expected) << rule_name(c.rule) << "(" << c.v << ", " << c.second << ")";
    }
}

// The side of the rest position a sample is on: -1, 0 or 1.
int side(int v) { return (v > silence_value) - (v < silence_value); }

TEST(SampleRules, NeverCrossTheRestPositionAndKeepIt) {
    for (int q = 0; q <= 4; ++q) {
        EXPECT_EQ(soften(silence_value, q), silence_value) << q;
        EXPECT_EQ(louden(silence_value, q), silence_value) << q;
        for (int v = 0; v <= 255; ++v) {
            const uint8_t sample = static_cast<uint8_t>(v);
            const int softer = soften(sample, q);
            const int louder = louden(sample, q);
            EXPECT_GE(side(softer) * side(v), 0) << "soften(" << v << ", " << q << ")";
            EXPECT_EQ(side(louder), side(v)) << "louden(" << v << ", " << q << ")";
            EXPECT_LE(std::abs(softer - silence_value), std::abs(v - silence_value));
            EXPECT_GE(std::abs(louder - silence_value), std::abs(v - silence_value));
        }
    }
    EXPECT_EQ(halve(silence_value), silence_value);
    for (int v = 0; v <= 255; ++v) {
        EXPECT_EQ(side(halve(static_cast<uint8_t>(v))), side(v)) << "halve(" << v << ")";
    }
}

TEST(SampleRules, CombineIsTwiceAMinusBClamped) {
    for (int a = 0; a <= 255; ++a) {
        EXPECT_EQ(combine(static_cast<uint8_t>(a), static_cast<uint8_t>(a)), a);
        for (int b = 0; b <= 255; ++b) {
            const int expected = std::clamp(2 * a - b, 0, 255);
            ASSERT_EQ(combine(static_cast<uint8_t>(a), static_cast<uint8_t>(b)), expected)
                << "combine(" << a << ", " << b << ")";
        }
    }
}

}  // namespace

// The delay effects and the mix work many pairs at a time in closed form: for
// every level, every pair of sample and partner must come out as the rules
// give it one by one, also where a group of pairs is cut short.
TEST(MixPairs, EveryPairAtEveryLevelIsCombineOfHalveAndSoften) {
    constexpr uint32_t pairs = 256 * 256;
    std::vector<uint8_t> a(pairs);
    std::vector<uint8_t> b(pairs);
    for (uint32_t i = 0; i < pairs; ++i) {
        a[i] = static_cast<uint8_t>(i >> 8);
        b[i] = static_cast<uint8_t>(i);
    }
    // All pairs from the first; then 45 from the seventh, which ends in the
    // middle of a group.
    const struct {
        uint32_t first;
        uint32_t count;
    } runs[] = {{0, pairs}, {7, 45}};
    for (int k = 1; k <= 4; ++k) {
        for (const auto& run : runs) {
            std::vector<uint8_t> out(run.count, 0);
            mix_pairs(out.data(), a.data() + run.first, b.data() + run.first, run.count, k);
            for (uint32_t i = 0; i < run.count; ++i) {
                const uint32_t pair = run.first + i;
                const uint8_t delayed = k == 4 ? b[pair] : soften(b[pair], 4 - k);
                ASSERT_EQ(out[i], combine(halve(a[pair]), delayed)) << "k " << k << " pair " << pair;
            }
        }
    }
}

TEST(MixPairs, TheResultMayReplaceEitherInput) {
    std::vector<uint8_t> a{0, 40, 127, 128, 200, 255, 3};
    std::vector<uint8_t> b{255, 127, 0, 90, 180, 1, 250};
    std::vector<uint8_t> expected(a.size());
    mix_pairs(expected.data(), a.data(), b.data(), static_cast<uint32_t>(a.size()), 2);
    std::vector<uint8_t> in_a = a;
    mix_pairs(in_a.data(), in_a.data(), b.data(), static_cast<uint32_t>(a.size()), 2);
    EXPECT_EQ(in_a, expected);
    std::vector<uint8_t> in_b = b;
    mix_pairs(in_b.data(), a.data(), in_b.data(), static_cast<uint32_t>(a.size()), 2);
    EXPECT_EQ(in_b, expected);
}

namespace {

// A level kernel and the per-sample rule it must equal, at one strength.
struct LevelKernel {
    const char* name;
    void (*block)(uint8_t*, uint32_t, int);
    int (*rule)(int v, int strength);
    int highest_strength;
};

const LevelKernel level_kernels[] = {
    {"louden_block", louden_block, [](int v, int q) -> int { return louden(static_cast<uint8_t>(v), q); }, 8},
    {"soften_block", soften_block, [](int v, int q) -> int { return soften(static_cast<uint8_t>(v), q); }, 8},
    // The noise filter silences what lies within its width of the rest
    // position, on both sides of it.
    {"filter_block", filter_block,
     [](int v, int width) -> int { return v >= 126 - width && v <= 128 + width ? silence_value : v; }, 130},
};

}  // namespace

// Every byte value at every strength: in one long block, where whole groups
// of samples are worked at once, and alone, where a group is cut short;
// strengths past those the program uses (quarters above 4) go one by one.
TEST(LevelKernels, EveryByteAtEveryStrengthIsItsPerSampleRule) {
    constexpr int repeats = 3;
    for (const LevelKernel& kernel : level_kernels) {
        for (int strength = 0; strength <= kernel.highest_strength; ++strength) {
            std::vector<uint8_t> samples(256 * repeats);
            for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 97 % 256);
            const std::vector<uint8_t> before = samples;
            kernel.block(samples.data(), static_cast<uint32_t>(samples.size()), strength);
            for (std::size_t i = 0; i < samples.size(); ++i) {
                ASSERT_EQ(samples[i], kernel.rule(before[i], strength))
                    << kernel.name << "(" << int{before[i]} << ", " << strength << ") at " << i;
            }
            for (int v = 0; v <= 255; ++v) {
                uint8_t alone = static_cast<uint8_t>(v);
                kernel.block(&alone, 1, strength);
                ASSERT_EQ(alone, kernel.rule(v, strength)) << kernel.name << "(" << v << ", " << strength << ") alone";
            }
        }
    }
}

TEST(LevelKernels, SilenceFillsTheBlockAndNothingAfterIt) {
    std::vector<uint8_t> samples(200, 3);
    silence_block(samples.data(), 131);
    EXPECT_EQ(std::count(samples.begin(), samples.begin() + 131, silence_value), 131);
    EXPECT_EQ(std::count(samples.begin() + 131, samples.end(), uint8_t{3}), 69);
}

// A block that ends in the middle of a group leaves the bytes after it alone.
TEST(LevelKernels, NoKernelWritesPastItsBlock) {
    for (const LevelKernel& kernel : level_kernels) {
        std::vector<uint8_t> samples(300, 255);
        kernel.block(samples.data() + 5, 199, 4);
        EXPECT_EQ(std::count(samples.begin(), samples.begin() + 5, uint8_t{255}), 5) << kernel.name;
        EXPECT_EQ(std::count(samples.begin() + 204, samples.end(), uint8_t{255}), 96) << kernel.name;
    }
}
