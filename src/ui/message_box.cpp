#include "ui/message_box.h"

// Placeholder until this part is written.
void show_message_box() {}
void show_progress() {}
void clear_progress() {}
std::string message_text(int) { return {}; }
std::string progress_text(int) { return {}; }
