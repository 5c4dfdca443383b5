#pragma once
// File names on screen and by their endings. Every place that draws a name
// too long for its field (the selector's two lists and its lines under the
// buttons, the name field, the play box) clips it here, so that they all show
// a clipped name the same way.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The name as code page 437 glyphs, at most `glyphs` of them. A longer name
// keeps its start, a "~" and its end with the ending ("recor~01.voc"):
// names that differ only near their end, as numbered recordings do, stay
// apart, and the marker shows that the name goes on.
std::string clipped_name(std::string_view utf8_name, std::size_t glyphs);
// The names of one list, each clipped as clipped_name does, except where two
// would show alike: those keep a short start, a "~", a part from where they
// first differ, a "~", as few glyphs before the ending as tell them apart and
// the ending ("in~anna~.voc", "in~bob_~.voc"; "in~ann~1.voc" beside
// "in~ann~2.voc"), so that every name in the list shows apart from the
// others where its glyphs can.
std::vector<std::string> clipped_names(const std::vector<std::string>& utf8_names, std::size_t glyphs);
// The text as code page 437 glyphs, at most `glyphs` of them: a longer text
// keeps its end after "...", for a path or a name whose end tells most.
std::string clipped_from_left(std::string_view utf8_text, std::size_t glyphs);
// A directory's path clipped from the left as clipped_from_left does, from a
// "/" on where one lies in what is kept (".../music/takes").
std::string clipped_path(std::string_view utf8_path, std::size_t glyphs);
// The path of a file in a directory, one "/" between them.
std::string path_in_directory(const std::string& directory, const std::string& name);
