#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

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
