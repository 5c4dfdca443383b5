#include "platform/cp437.h"

// Placeholder until this part is written.
char32_t cp437_to_unicode(uint8_t c) { return c; }
std::string cp437(std::string_view utf8) { return std::string(utf8); }
std::string utf8_from_cp437(std::string_view text) { return std::string(text); }
