#include "app/startup.h"
#include "platform/process.h"

// Placeholder until this part is written.
int run_program(int, char**) { return 0; }
void fatal_memory_exit() { end_process(1); }
void end_program_normally() { end_process(0); }
void on_critical_error(int, unsigned) {}
