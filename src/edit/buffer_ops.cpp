#include "edit/buffer_ops.h"

// Placeholder until this part is written.
void store_part_in_buffer() {}
void overwrite_from_buffer() {}
void append_from_buffer() {}
void mix_from_buffer() {}
