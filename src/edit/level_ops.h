#pragma once
// Louder, softer, fades, the noise filter and silence: in-place passes over
// a range that keep the length of the work area.

#include "edit/edit_frame.h"
#include "edit/outcome.h"

// quarters: the setup's volume step, 1 to 4.
Outcome volume_up(SampleRange range, int quarters);
Outcome volume_down(SampleRange range, int quarters);
// Samples within width + 1 below and width above the rest position become
// silence; width is the setup's, 1 to 4.
Outcome noise_filter(SampleRange range, int width);
Outcome silence_part(SampleRange range);
// A fade over a range: the marked part, or the whole scope of the fade.
Outcome fade_in(SampleRange range);
Outcome fade_out(SampleRange range);
// The whole scope of a fade in, the first fade_span samples, and of a fade
// out, the last ones.
SampleRange fade_in_whole_range();
SampleRange fade_out_whole_range();
