/*
 * Compares a name's tail with an ending, folding only A to Z, whatever the locale.
 */
#include "sound/name_endings.h"

#include <algorithm>

namespace {
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool has_ending(std::string_view name, std::string_view ending) {
    // A shorter name would wrap the subtraction below and make substr throw.
    if (name.size() < ending.size()) return false;
    const std::string_view tail = name.substr(name.size() - ending.size());
    return std::equal(tail.begin(), tail.end(), ending.begin(),
                      [](char a, char b) { return ascii_lower(a) == ascii_lower(b); });
}
