#pragma once
// The drives that the file selector offers, on a Linux file system: A is the
// root "/", B the user's home directory, C onwards the volumes mounted under
// /media, /run/media and /mnt, up to K. Each drive remembers the directory
// last used on it for as long as the program runs, as a DOS drive keeps its
// current directory.

#include <string>
#include <vector>

inline constexpr int max_drives = 11;  // A to K

// A drive that fails is reported to the critical-error handler, which
// start-up sets, with the error code and the device word (the drive's
// number in its low byte); the failing call simply fails.
inline constexpr int drive_not_ready = 2;
using CriticalErrorHandler = void (*)(int error_code, unsigned device_word);
void set_critical_error_handler(CriticalErrorHandler handler);
void report_critical_error(int error_code, unsigned device_word);

// Root of each drive by number (0 = A); "" for a drive that is not there
// (B without a home directory).
std::vector<std::string> drive_roots();
// The drive whose root is the longest prefix of the directory; A when none is.
int drive_of_directory(const std::vector<std::string>& roots, const std::string& directory);
// The directory last used on the drive with this root, at first the root.
std::string drive_directory(const std::string& root);
void remember_drive_directory(const std::string& root, const std::string& directory);

// The process's current directory, as an absolute path.
std::string current_directory();
// Make the directory current; false (and nothing changed) when it cannot be entered.
bool change_directory(const std::string& directory);

struct DirectoryEntries {
    std::vector<std::string> files;        // regular files
    std::vector<std::string> directories;  // with "." and "..", except at "/"
};
// The entries of a directory, in no particular order; names that begin with
// "." are left out. False when the directory cannot be read.
bool read_directory(const std::string& directory, DirectoryEntries& entries);
