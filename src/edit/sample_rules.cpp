#include "edit/sample_rules.h"

// Placeholder until this part is written.
uint8_t halve(uint8_t v) { return v; }
uint8_t soften(uint8_t v, int) { return v; }
uint8_t louden(uint8_t v, int) { return v; }
uint8_t combine(uint8_t a, uint8_t) { return a; }
