#include "sound/recording.h"

// Placeholder until this part is written.
void record_into_buffer() {}
void record_to_file(const char*) {}
