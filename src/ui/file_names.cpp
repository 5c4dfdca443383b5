#include "ui/file_names.h"

#include <algorithm>
#include <map>

#include "platform/cp437.h"

namespace {

constexpr char clip_marker = '~';
constexpr std::string_view left_clip_marker = "...";

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The ending a clip keeps: from the last dot, unless that dot starts the
// name or lies so far from the end that it only parts the name.
std::size_t ending_length(const std::string& text, std::size_t glyphs) {
    const std::size_t dot = text.rfind('.');
    const std::size_t ending = dot == std::string::npos || dot == 0 ? 0 : text.size() - dot;
    return ending > (glyphs - 1) / 2 ? 0 : ending;
}

// Texts are code page 437 from here on, one glyph a character: clipping
// never splits a multi-byte character.
std::string clipped_text(const std::string& text, std::size_t glyphs) {
    if (text.size() <= glyphs) return text;
    if (glyphs < 3) return text.substr(0, glyphs);
    const std::size_t ending = ending_length(text, glyphs);
    const std::size_t rest = glyphs - 1 - ending;
    const std::size_t tail = rest / 3;
    const std::size_t head = rest - tail;
    return text.substr(0, head) + clip_marker + text.substr(text.size() - ending - tail);
}

// A clip that shows the text from `from` on, between a short start and the
// ending; where that part reaches the ending, one marker is enough.
std::string clipped_text_from(const std::string& text, std::size_t glyphs, std::size_t from) {
    const std::size_t ending = ending_length(text, glyphs);
    if (glyphs < ending + 4) return clipped_text(text, glyphs);
    const std::size_t inner = glyphs - 2 - ending;
    const std::size_t head = std::max<std::size_t>(inner / 3, 1);
    const std::size_t window = inner - head;
    const std::size_t last_start = text.size() - ending - window;
    if (from >= last_start) {
        return text.substr(0, head) + clip_marker + text.substr(last_start - 1);
    }
    const std::size_t start = std::max(from, head);
    return text.substr(0, head) + clip_marker + text.substr(start, window) + clip_marker +
           text.substr(text.size() - ending);
}

std::size_t common_start(const std::string& a, const std::string& b) {
    const auto [end_a, end_b] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<std::size_t>(end_a - a.begin());
}

// The end of a text too long for its glyphs, after the marker.
std::string text_end(const std::string& text, std::size_t glyphs) {
    if (glyphs <= left_clip_marker.size()) return text.substr(text.size() - glyphs);
    return std::string(left_clip_marker) + text.substr(text.size() - (glyphs - left_clip_marker.size()));
}

}  // namespace

std::string clipped_name(std::string_view utf8_name, std::size_t glyphs) {
    return clipped_text(cp437(utf8_name), glyphs);
}

std::vector<std::string> clipped_names(const std::vector<std::string>& utf8_names, std::size_t glyphs) {
    std::vector<std::string> texts;
    std::vector<std::string> shown;
    for (const std::string& name : utf8_names) {
        texts.push_back(cp437(name));
        shown.push_back(clipped_text(texts.back(), glyphs));
    }
    // Names that show alike are shown again from where they first differ,
    // until all show apart; each round shows a name from further on, so it
    // ends even for names that only differ in glyphs the code page lacks.
    std::vector<std::size_t> shown_from(texts.size(), 0);
    for (bool changed = true; changed;) {
        changed = false;
        std::map<std::string, std::vector<std::size_t>> alike;
        for (std::size_t i = 0; i < shown.size(); ++i) alike[shown[i]].push_back(i);
        for (const auto& [text, group] : alike) {
            if (group.size() < 2) continue;
            std::size_t from = texts[group[0]].size();
            for (const std::size_t i : group) from = std::min(from, common_start(texts[group[0]], texts[i]));
            for (const std::size_t i : group) {
                // A name that fits is shown as it is.
                if (texts[i].size() <= glyphs || from <= shown_from[i]) continue;
                shown[i] = clipped_text_from(texts[i], glyphs, from);
                shown_from[i] = from;
                changed = true;
            }
        }
    }
    return shown;
}

std::string clipped_from_left(std::string_view utf8_text, std::size_t glyphs) {
    const std::string text = cp437(utf8_text);
    if (text.size() <= glyphs) return text;
    return text_end(text, glyphs);
}

std::string clipped_path(std::string_view utf8_path, std::size_t glyphs) {
    const std::string text = cp437(utf8_path);
    if (text.size() <= glyphs) return text;
    const std::string end = text_end(text, glyphs);
    const std::size_t slash = end.find('/', left_clip_marker.size());
    if (slash == std::string::npos || slash + 1 == end.size()) return end;
    return std::string(left_clip_marker) + end.substr(slash);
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
