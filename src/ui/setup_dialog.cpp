#include "ui/setup_dialog.h"

// Placeholder until this part is written.
void run_setup_dialog() {}
