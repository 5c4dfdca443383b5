#include "edit/speed_ops.h"

// Placeholder until this part is written.
void speed_up_part(int16_t) {}
void speed_down_part(int16_t) {}
void pack_work_area() {}
