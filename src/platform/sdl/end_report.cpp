#include "platform/end_report.h"

// The console and the window have shown everything: nothing is kept.
void report_language(bool) {}
void report_end_message(std::string_view) {}
