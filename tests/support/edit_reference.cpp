/*
 * Computes expected results sample by sample with the same rules the program uses, so only the
 * streaming is under test.
 */
#include "support/edit_reference.h"

#include <random>

#include "edit/sample_rules.h"

std::vector<uint8_t> reference_delay_effect(const std::vector<uint8_t>& x, uint32_t first, uint32_t end,
                                            uint32_t delay, int k) {
    // Results go to a copy, so with delay 1 the sample after first still reads the old x[first].
    // first must be at least delay, or the unsigned index wraps.
    std::vector<uint8_t> result = x;
    for (uint32_t i = first; i < end; ++i) {
        const uint8_t partner = x[i - delay];
        const uint8_t y = k == 4 ? partner : soften(partner, 4 - k);
        result[i] = combine(halve(x[i]), y);
    }
    return result;
}

uint8_t reference_softened(uint8_t v, int times) {
    for (int i = 0; i < times; ++i) v = soften(v, 1);
    return v;
}

std::vector<uint8_t> reference_noise(std::size_t count, uint32_t seed) {
    std::mt19937 generator(seed);
    std::vector<uint8_t> samples(count);
    for (uint8_t& sample : samples) sample = static_cast<uint8_t>(generator() >> 24);
    return samples;
}
