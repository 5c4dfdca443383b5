#pragma once
// Message boxes and progress texts, both driven by editor.message_code and
// both setting it back to message_none.

#include <string>
#include <string_view>

#include "core/message_codes.h"

void show_message_box();
// The progress text of this code in the strip; leaves the pointer hidden
// until clear_progress, and message_code as it was.
void show_progress(MessageCode code);
void clear_progress();
// The message box text of a code in the current language ("" when none).
std::string message_text(int code);
// The same in UTF-8, in English or German, for a page around the editor.
std::string_view message_text_utf8(int code, bool english);
// The progress text of a code in the current language.
std::string progress_text(int code);
