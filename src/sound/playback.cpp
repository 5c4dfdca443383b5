#include "sound/playback.h"

// Placeholder until this part is written.
void play_with_box() {}
void play_file(const char*) {}
void wait_while_sounding() {}
