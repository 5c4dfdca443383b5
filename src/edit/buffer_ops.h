#pragma once

void store_part_in_buffer();
void overwrite_from_buffer();
void append_from_buffer();
void mix_from_buffer();
