#include "ui/start_dialog.h"

// Placeholder until this part is written.
void run_start_dialog() {}
