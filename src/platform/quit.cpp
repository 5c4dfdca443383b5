#include "platform/quit.h"

// Placeholder until this part is written.
void install_quit_signals() {}
void request_quit() {}
bool quit_requested() { return false; }
void clear_quit_request() {}
void set_quit_handler(QuitHandler) {}
void run_quit_handler() {}
