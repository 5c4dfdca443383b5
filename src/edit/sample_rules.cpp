#include "edit/sample_rules.h"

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
