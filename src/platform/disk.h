#pragma once
// Disk services: free space of the current directory's file system and file
// lengths. File access itself is C stdio with the modes the program names.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

// Free bytes where the current directory lies (available blocks times
// fragment size), saturated at 4,294,967,295 so that it never wraps.
uint32_t free_disk_space();
// The same for the file system that holds this directory; 0 when it cannot
// be asked.
uint32_t free_disk_space_of(const std::string& directory);
// Tests: both report this value instead of the real free space; nullopt
// ends it.
void set_free_disk_space_for_tests(std::optional<uint32_t> bytes);
// Length of a file in bytes, or -1 when it cannot be opened.
int64_t file_length(const std::string& path);
// Length in bytes of an open file, or -1; leaves its position and buffer alone.
int64_t open_file_length(std::FILE* file);
// Cut a file to this length; false when it cannot be done.
bool truncate_file(const std::string& path, int64_t length);
// Delete a file; a missing file is not an error.
void delete_file(const std::string& path);
// Replace target by source in one step (POSIX rename).
bool rename_file(const std::string& source, const std::string& target);
// Flush the stream and have the system put its bytes on the disk (fsync);
// false when either fails.
bool flush_to_disk(std::FILE* file);
// Put a directory's entries (a rename into it) on the disk.
bool sync_directory(const std::string& directory);
// The absolute path of an existing directory, without "." or ".." parts or
// symbolic links; "" when it does not resolve.
std::string resolved_directory(const std::string& directory);
// Make a new regular file and open it for writing, as "wb" does; never
// anything that is already there, a symbolic link included. nullptr when it
// cannot be made, with taken true when the name was already in use.
std::FILE* create_new_plain_file(const std::string& path, bool& taken);
// True for a regular file itself, not a link to one.
bool is_plain_file(const std::string& path);
