#pragma once
// The line among the start dialog's credits that names the build the user
// runs: the desktop's, or the browser's (src/platform/web/edition.cpp).

#include <string_view>

std::string_view edition_line();
