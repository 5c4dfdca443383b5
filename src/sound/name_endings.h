#pragma once
// How a file's kind is told from its name: the ending, letters in either
// case, as a file selector on any system shows them.

#include <string_view>

// True when the name ends in `ending` (".sam").
bool has_ending(std::string_view name, std::string_view ending);
