#pragma once
// Paste and Merge leave the redraw of the whole sample to the control table,
// Read In has none, Mix redraws it itself.

void store_part_in_buffer();
void overwrite_from_buffer();
void append_from_buffer();
void mix_from_buffer();
