#include "edit/delay_effects.h"

// Placeholder until this part is written.
void delay_effect_whole(uint16_t) {}
void delay_effect_part(uint16_t) {}
