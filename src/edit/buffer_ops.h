#pragma once
// The buffers' operations on the work area: Read In, Insert, Paste, Merge
// and From M.1 Mix. m1 is the sample at mark 1, number the buffer's.

#include <cstdint>

#include "edit/edit_frame.h"
#include "edit/outcome.h"

// A buffer read into the work area, or the part written into one, needs more
// free space than the samples written and this.
inline constexpr uint64_t buffer_space_margin = 50;

// The part becomes the buffer's samples, a buffer change.
Outcome store_part_in_buffer(SampleRange part, int16_t number);
// The whole buffer in front of the sample at m1.
Outcome insert_from_buffer(uint32_t m1, int16_t number);
// The whole buffer over the samples from m1 on; the work area grows when it
// reaches past the end.
Outcome overwrite_from_buffer(uint32_t m1, int16_t number);
// The whole buffer after the last sample.
Outcome append_from_buffer(int16_t number);
// The buffer mixed in from m1 on at quarters (the setup's level, 1 to 4) of
// its level; one reaching past the end first grows the work area. refused
// when the buffer cannot be opened or the work area would pass the longest.
Outcome mix_from_buffer(uint32_t m1, int16_t number, int quarters);
