#pragma once
// Commands the application core carries out itself.

void insert_from_buffer();
void play_work_area();
void play_marked_part();
void play_buffer_command();
void load_command();
