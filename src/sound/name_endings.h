#pragma once
// How a file's kind is told from its name: the ending, letters in either
// case, as a file selector on any system shows them.

#include <array>
#include <string_view>

// The endings of the other kinds of sound that are decoded to load them:
// WAV, AIFF, FLAC, Ogg Vorbis, Opus and MP3.
inline constexpr std::array<std::string_view, 10> decodable_endings = {".wav",  ".wave", ".aif", ".aiff", ".aifc",
                                                                       ".flac", ".ogg",  ".oga", ".opus", ".mp3"};

// True when the name ends in `ending` (".sam").
bool has_ending(std::string_view name, std::string_view ending);
