#pragma once
// The program's texts are code page 437 bytes, as the screens expect; source
// literals are UTF-8. These are the only conversions between the two.

#include <cstdint>
#include <string>
#include <string_view>

// Unicode code point that code page 437 byte c shows (codes 1 to 31 with their
// graphic meaning: 24 up arrow, 25 down, 26 right, 27 left).
char32_t cp437_to_unicode(uint8_t c);
// UTF-8 to code page 437; a character the code page lacks becomes '?'.
std::string cp437(std::string_view utf8);
// Code page 437 to UTF-8, for console messages.
std::string utf8_from_cp437(std::string_view cp437_text);
