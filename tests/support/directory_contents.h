#pragma once
// A directory as it stands, to see that a run touched nothing in it, or just
// what it did.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Every entry by name with a file's bytes; a directory stands as its name
// with a "/" behind it and no bytes, a symbolic link as its name with an "@"
// behind it and its target's path, anything else (a pipe) with a "|".
using DirectoryContents = std::map<std::string, std::vector<uint8_t>>;
DirectoryContents directory_contents(const std::string& dir = ".");

// The names alone, in order, for checks that only the entries matter to.
std::vector<std::string> entry_names(const DirectoryContents& contents);

// Success when both hold the same entries with the same bytes; otherwise
// names each entry that is new, gone or changed, with its sizes.
::testing::AssertionResult same_contents(const DirectoryContents& before, const DirectoryContents& after);
