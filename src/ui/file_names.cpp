#include "ui/file_names.h"

#include <algorithm>
#include <map>

#include "platform/cp437.h"

namespace {

constexpr char clip_marker = '~';
constexpr std::string_view left_clip_marker = "...";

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

// A clip that keeps `head` glyphs of the start, a part from `start` on and
// `tail` glyphs before the ending, a marker where each cut lies; the part
// moves as little as it must to leave a glyph cut on either side. Empty when
// the text has no room for a part of one glyph.
std::string clipped_text_at(const std::string& text, std::size_t glyphs, std::size_t head, std::size_t tail,
                            std::size_t start) {
    const std::size_t ending = ending_length(text, glyphs);
    if (glyphs < ending + tail + head + 3) return {};
    const std::size_t part = glyphs - 2 - ending - tail - head;
    const std::size_t end = text.size() - ending - tail;
    start = std::clamp(start, head + 1, end - part - 1);
    return text.substr(0, head) + clip_marker + text.substr(start, part) + clip_marker + text.substr(end);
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
    // Each round tries the clips that keep a part from where names that show
    // alike first differ, fewest glyphs before the ending and most of the
    // start first, and gives the first that shows most of them apart to
    // those it shows apart. A name that fits is shown as it is.
    const std::size_t most_head = std::max<std::size_t>((glyphs - 2) / 4, 1);
    for (;;) {
        std::map<std::string, int> uses;
        for (const std::string& text : shown) ++uses[text];
        std::vector<std::size_t> alike;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (uses[shown[i]] > 1 && texts[i].size() > glyphs) alike.push_back(i);
        }
        if (alike.empty()) break;
        std::size_t from = texts[alike[0]].size();
        std::size_t longest = 0;
        for (const std::size_t i : alike) {
            longest = std::max(longest, texts[i].size());
            for (std::size_t j = 0; j < shown.size(); ++j) {
                if (j != i && shown[j] == shown[i]) from = std::min(from, common_start(texts[i], texts[j]));
            }
        }
        std::vector<std::string> best;
        std::size_t best_apart = 0;
        std::vector<std::string> tried(alike.size());
        for (std::size_t tail = 0; tail + 3 <= glyphs && best_apart < alike.size(); ++tail) {
            for (std::size_t head = most_head; head >= 1 && best_apart < alike.size(); --head) {
                for (std::size_t start = from; start < longest && best_apart < alike.size(); ++start) {
                    std::map<std::string, int> tried_uses;
                    for (std::size_t k = 0; k < alike.size(); ++k) {
                        tried[k] = clipped_text_at(texts[alike[k]], glyphs, head, tail, start);
                        ++tried_uses[tried[k]];
                    }
                    std::size_t apart = 0;
                    for (const std::string& text : tried) {
                        if (!text.empty() && tried_uses[text] == 1 && uses.count(text) == 0) ++apart;
                    }
                    if (apart > best_apart) {
                        best_apart = apart;
                        best = tried;
                    }
                }
            }
        }
        if (best_apart == 0) break;
        std::map<std::string, int> best_uses;
        for (const std::string& text : best) ++best_uses[text];
        for (std::size_t k = 0; k < alike.size(); ++k) {
            if (!best[k].empty() && best_uses[best[k]] == 1 && uses.count(best[k]) == 0) shown[alike[k]] = best[k];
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

std::string path_in_directory(const std::string& directory, const std::string& name) {
    return directory + (directory.ends_with('/') ? "" : "/") + name;
}
