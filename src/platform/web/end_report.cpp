/*
 * Leaves the chosen language and the trimmed end message on Module for page scripts.
 */
#include "platform/end_report.h"

#include <emscripten.h>

#include <string>

namespace {

EM_JS(void, report_language_js, (int english), { Module.endLanguage = english ? "en" : "de"; });

EM_JS(void, report_end_message_js, (const char* utf8), { Module.endMessage = UTF8ToString(utf8).trim(); });

}  // namespace

void report_language(bool english) { report_language_js(english ? 1 : 0); }

// Copied first, since UTF8ToString reads up to a zero byte, which a view may lack.
void report_end_message(std::string_view utf8_text) { report_end_message_js(std::string(utf8_text).c_str()); }
