#include "ui/file_selector.h"

// Placeholder until this part is written.
int choose_file() { return 0; }
