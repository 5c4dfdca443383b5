#pragma once
// Message boxes (codes 1 to 9) and progress texts (codes 100 to 122), both
// driven by editor.message_code and both setting it back to 0.

#include <string>

// Code 5: the work area would grow past what a voice file block can hold.
inline constexpr int message_too_long = 5;
// Code 7: a file could not be written completely; the old file is kept.
inline constexpr int message_save_failed = 7;
// Code 8: a scratch file could not be opened; nothing was changed.
inline constexpr int message_work_files = 8;
// Code 9: the chosen file could not be read; nothing was loaded.
inline constexpr int message_unreadable = 9;

void show_message_box();
// Leaves the pointer hidden until clear_progress.
void show_progress();
void clear_progress();
// The message box text of a code in the current language ("" when none).
std::string message_text(int code);
// The progress text of a code in the current language.
std::string progress_text(int code);
