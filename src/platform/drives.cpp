/*
 * Works out the directories that serve as drive roots, finds the drive a given path belongs to,
 * and lists directories. drive_roots puts the list together afresh on each call, unless test roots
 * are set; drive_of_directory takes such a list, and its result is an index into it. The
 * remembered directories, the test roots and the error handler are plain shared variables without
 * a lock.
 */
#include "platform/drives.h"
#include "platform/drives_testing.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::vector<std::string> test_roots;
CriticalErrorHandler critical_error_handler = nullptr;
// Keyed by root path, not by drive number, so a volume keeps its directory when another mount
// shifts the numbers.
std::map<std::string, std::string> remembered_directories;

bool is_directory(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so a link to a directory counts as one; a failed stat counts as
    // none.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string joined(const std::string& directory, const std::string& name) {
    return directory.ends_with('/') ? directory + name : directory + "/" + name;
}

// The subdirectories of a directory, hidden ones left out.
std::vector<std::string> subdirectories(const std::string& directory) {
    std::vector<std::string> found;
    DIR* handle = opendir(directory.c_str());
    // A mount parent that does not exist simply adds no volumes.
    if (handle == nullptr) return found;
    while (const dirent* entry = readdir(handle)) {
        const std::string name = entry->d_name;
        if (name.starts_with('.')) continue;
        const std::string path = joined(directory, name);
        if (is_directory(path)) found.push_back(path);
    }
    closedir(handle);
    return found;
}

std::vector<std::string> mounted_volumes() {
    std::vector<std::string> volumes = subdirectories("/media");
    // Here the volumes lie one level deeper, in a directory for each user.
    for (const std::string& user : subdirectories("/run/media")) {
        const std::vector<std::string> of_user = subdirectories(user);
        volumes.insert(volumes.end(), of_user.begin(), of_user.end());
    }
    const std::vector<std::string> in_mnt = subdirectories("/mnt");
    volumes.insert(volumes.end(), in_mnt.begin(), in_mnt.end());
    // readdir promises no order; sorting keeps the drive numbers the same between calls while the
    // same volumes are mounted.
    std::sort(volumes.begin(), volumes.end());
    return volumes;
}

bool root_holds(const std::string& root, const std::string& directory) {
    if (root.empty() || !directory.starts_with(root)) return false;
    // The prefix must end where a path part ends: "/home/al" holds "/home/al/x" but not
    // "/home/alice", whose character at index 8 is "i".
    return directory.size() == root.size() || root.ends_with('/') || directory[root.size()] == '/';
}

}  // namespace

void set_critical_error_handler(CriticalErrorHandler handler) { critical_error_handler = handler; }

void report_critical_error(int error_code, unsigned device_word) {
    if (critical_error_handler != nullptr) critical_error_handler(error_code, device_word);
}

std::vector<std::string> drive_roots() {
    if (!test_roots.empty()) return test_roots;
    std::vector<std::string> roots{"/"};
    const char* home = std::getenv("HOME");
    // The empty string keeps index 1 occupied, so volumes start at index 2 even without a home
    // directory.
    roots.push_back(home != nullptr ? home : "");
    for (const std::string& volume : mounted_volumes()) {
        if (roots.size() == max_drives) break;
        roots.push_back(volume);
    }
    return roots;
}

void set_drive_roots_for_tests(std::vector<std::string> roots) {
    if (roots.size() > max_drives) roots.resize(max_drives);
    test_roots = std::move(roots);
    remembered_directories.clear();
}

int drive_of_directory(const std::vector<std::string>& roots, const std::string& directory) {
    int drive = 0;
    std::size_t longest = 0;
    for (std::size_t k = 0; k < roots.size(); ++k) {
        // Only a strictly longer root wins, so of two equal roots the lower number is kept. For
        // "/home/al/x", "/" scores 1 and "/home/al" scores 8.
        if (root_holds(roots[k], directory) && roots[k].size() > longest) {
            longest = roots[k].size();
            drive = static_cast<int>(k);
        }
    }
    return drive;
}

std::string drive_directory(const std::string& root) {
    const auto found = remembered_directories.find(root);
    return found != remembered_directories.end() ? found->second : root;
}

void remember_drive_directory(const std::string& root, const std::string& directory) {
    remembered_directories[root] = directory;
}

std::string current_directory() {
    char path[PATH_MAX] = {};
    return getcwd(path, sizeof path) != nullptr ? std::string(path) : std::string("/");
}

bool change_directory(const std::string& directory) { return chdir(directory.c_str()) == 0; }

bool read_directory(const std::string& directory, DirectoryEntries& entries) {
    entries = {};
    DIR* handle = opendir(directory.c_str());
    if (handle == nullptr) return false;
    // Added by hand, because the loop below skips every name that begins with a dot.
    if (directory != "/") entries.directories = {".", ".."};
    while (const dirent* entry = readdir(handle)) {
        const std::string name = entry->d_name;
        if (name.starts_with('.')) continue;
        struct stat info {};
        // A dangling link, or an entry deleted since readdir returned it, is left out without
        // failing the whole listing.
        if (stat(joined(directory, name).c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) entries.directories.push_back(name);
        else if (S_ISREG(info.st_mode)) entries.files.push_back(name);
    }
    closedir(handle);
    return true;
}
