#include "sound/loading.h"

// Placeholder until this part is written.
bool run_loading_flow() { return false; }
void load_voice_file() {}
void build_play_file(uint32_t, uint32_t, int) {}
