#include "ui/file_names.h"

#include <algorithm>

#include "platform/cp437.h"

namespace {

constexpr char clip_marker = '~';

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string clipped_name(std::string_view utf8_name, std::size_t glyphs) {
    // One glyph a character: clipping the code page 437 text never splits a
    // multi-byte character.
    const std::string text = cp437(utf8_name);
    if (text.size() <= glyphs) return text;
    if (glyphs < 3) return text.substr(0, glyphs);
    const std::size_t room = glyphs - 1;
    const std::size_t dot = text.rfind('.');
    std::size_t ending = dot == std::string::npos || dot == 0 ? 0 : text.size() - dot;
    // A dot far from the end does not start an ending, only a part of the name.
    if (ending > room / 2) ending = 0;
    const std::size_t rest = room - ending;
    const std::size_t tail = rest / 3;
    const std::size_t head = rest - tail;
    return text.substr(0, head) + clip_marker + text.substr(text.size() - ending - tail);
}

bool has_ending(std::string_view name, std::string_view ending) {
    if (name.size() < ending.size()) return false;
    const std::string_view tail = name.substr(name.size() - ending.size());
    return std::equal(tail.begin(), tail.end(), ending.begin(),
                      [](char a, char b) { return lower(a) == lower(b); });
}

std::string path_in_directory(const std::string& directory, const std::string& name) {
    return directory + (directory.ends_with('/') ? "" : "/") + name;
}
