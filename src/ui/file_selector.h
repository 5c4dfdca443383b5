#pragma once

#include <string>

// 1 when a file was chosen with Load (file_name set), 0 after Cancel; on both
// exits file_path = current directory + "/" + file_name.
int choose_file();
// From now on the selector opens in this directory (that of a file named on
// the command line) rather than the current one, as long as it is there; it
// still leaves the current directory as it found it.
void open_selector_in(const std::string& directory);
