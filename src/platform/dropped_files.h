#pragma once
// Files dropped on the window. A drop is kept only while the program accepts
// drops (the main screen waiting for a click); one that comes while a
// command, a dialog, a box or a playback runs is let go, never kept for
// later. Of several files dropped at once, the first is kept.

#include <optional>
#include <string>

void accept_dropped_files(bool accept);
// The file kept since the last call, if any.
std::optional<std::string> take_dropped_file();

// From the window's events: a drop begins or ends; a drop brings a file.
void drop_begun_or_ended();
void file_dropped(const char* path);
