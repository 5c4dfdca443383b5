#pragma once
// What a page around the editor tells the user once the editor has ended:
// the language chosen in the start dialog, and the message of a fatal end in
// it. The desktop has said it all on the console and in the window; the
// browser's page (src/platform/web/end_report.cpp) shows it beside the exit
// code.

#include <string_view>

void report_language(bool english);
void report_end_message(std::string_view utf8_text);
