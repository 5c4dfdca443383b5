#pragma once
// The per-sample arithmetic shared by the operations. Samples are unsigned
// bytes; 127 is the rest position.

#include <cstdint>

#include "sound/voice_format.h"  // silence_value

uint8_t halve(uint8_t v);
uint8_t soften(uint8_t v, int quarters);
uint8_t louden(uint8_t v, int quarters);
uint8_t combine(uint8_t a, uint8_t b);

// For every j: out[j] = combine(halve(a[j]), soften(b[j], 4 - k)), a sample
// mixed with a partner at k quarters (1 to 4) of its level: the delay effects
// and the buffer mix. out may be a or b.
void mix_pairs(uint8_t* out, const uint8_t* a, const uint8_t* b, uint32_t count, int k);

// The level passes over a block of samples in place, each the same as its
// per-sample rule applied to every sample, but worked many samples at a
// time: louden(v, quarters) and soften(v, quarters) for quarters 0 to 4
// (other strengths take the per-sample rule); the noise filter, which sets
// every sample within width (0 or more) of the rest position (126 - width
// to 128 + width) to it; and silence.
void louden_block(uint8_t* samples, uint32_t count, int quarters);
void soften_block(uint8_t* samples, uint32_t count, int quarters);
void filter_block(uint8_t* samples, uint32_t count, int width);
void silence_block(uint8_t* samples, uint32_t count);
