#pragma once
// Insert, Paste and Merge leave the redraw of the whole sample to the control
// table, Read In has none, Mix redraws it itself.

void store_part_in_buffer();
// The whole buffer insert_buffer in front of the sample at mark 1.
void insert_from_buffer();
void overwrite_from_buffer();
void append_from_buffer();
void mix_from_buffer();
