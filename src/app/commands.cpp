#include "app/commands.h"

// Placeholder until this part is written.
void insert_from_buffer() {}
void play_work_area() {}
void play_marked_part() {}
void play_buffer_command() {}
void load_command() {}
