/*
 * Takes a snapshot of one directory level as a map from marked name to bytes, and compares two
 * such snapshots. Since the kind is part of the key, a file "a" replaced by a directory shows up
 * as "a" gone and "a/" new, not as changed. The map also sorts the entries, which the directory
 * iterator gives in no fixed order.
 */
#include "support/directory_contents.h"

#include <filesystem>

#include "support/scratch_dir.h"

namespace fs = std::filesystem;

DirectoryContents directory_contents(const std::string& dir) {
    DirectoryContents contents;
    // Links are tested for first, because is_directory and is_regular_file follow them to the
    // target.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // A link is its target's name and other entries but files only their
        // kind: a test never reads through either, nor waits on a pipe.
        if (entry.is_symlink()) {
            const std::string target = fs::read_symlink(entry.path()).string();
            contents[name + "@"] = std::vector<uint8_t>(target.begin(), target.end());
        } else if (entry.is_directory()) {
            contents[name + "/"] = {};
        } else if (!entry.is_regular_file()) {
            contents[name + "|"] = {};
        } else {
            contents[name] = read_file_bytes(entry.path().string());
        }
    }
    return contents;
}

std::vector<std::string> entry_names(const DirectoryContents& contents) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : contents) names.push_back(name);
    return names;
}

::testing::AssertionResult same_contents(const DirectoryContents& before, const DirectoryContents& after) {
    std::string listed;
    DirectoryContents all = before;
    // insert leaves names already there alone, so this is the union of the names; the bytes are
    // looked up in before and after instead.
    all.insert(after.begin(), after.end());
    for (const auto& [name, bytes] : all) {
        const auto old_entry = before.find(name);
        const auto new_entry = after.find(name);
        if (old_entry == before.end()) {
            listed += " " + name + " (new, " + std::to_string(new_entry->second.size()) + " bytes)";
        } else if (new_entry == after.end()) {
            listed += " " + name + " (gone, " + std::to_string(old_entry->second.size()) + " bytes)";
        } else if (old_entry->second != new_entry->second) {
            listed += " " + name + " (changed, " + std::to_string(old_entry->second.size()) + " -> " +
                      std::to_string(new_entry->second.size()) + " bytes)";
        }
    }
    if (listed.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "entries that differ:" << listed;
}
