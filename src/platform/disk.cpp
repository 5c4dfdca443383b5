#include "platform/disk.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {
std::optional<uint32_t> free_space_override;
}

uint32_t free_disk_space() { return free_disk_space_of("."); }

uint32_t free_disk_space_of(const std::string& directory) {
    if (free_space_override) return *free_space_override;
    struct statvfs info {};
    if (statvfs(directory.c_str(), &info) != 0) return 0;
    const unsigned long long bytes =
        static_cast<unsigned long long>(info.f_bavail) * static_cast<unsigned long long>(info.f_frsize);
    return static_cast<uint32_t>(std::min<unsigned long long>(bytes, 0xFFFFFFFFULL));
}

void set_free_disk_space_for_tests(std::optional<uint32_t> bytes) { free_space_override = bytes; }

int64_t file_length(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<int64_t>(info.st_size);
}

int64_t open_file_length(std::FILE* file) {
    struct stat info {};
    if (fstat(fileno(file), &info) != 0) return -1;
    return static_cast<int64_t>(info.st_size);
}

bool truncate_file(const std::string& path, int64_t length) {
    return truncate(path.c_str(), static_cast<off_t>(length)) == 0;
}

void delete_file(const std::string& path) { std::remove(path.c_str()); }

bool rename_file(const std::string& source, const std::string& target) {
    return std::rename(source.c_str(), target.c_str()) == 0;
}

bool flush_to_disk(std::FILE* file) {
    if (std::fflush(file) != 0) return false;
    return fsync(fileno(file)) == 0;
}

bool sync_directory(const std::string& directory) {
    const int descriptor = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0) return false;
    const bool synced = fsync(descriptor) == 0;
    close(descriptor);
    return synced;
}

std::string resolved_directory(const std::string& directory) {
    char resolved[PATH_MAX] = {};
    if (realpath(directory.c_str(), resolved) == nullptr) return {};
    struct stat info {};
    if (stat(resolved, &info) != 0 || !S_ISDIR(info.st_mode)) return {};
    return resolved;
}

std::FILE* create_new_plain_file(const std::string& path, bool& taken) {
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    taken = descriptor < 0 && errno == EEXIST;
    if (descriptor < 0) return nullptr;
    std::FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr) {
        close(descriptor);
        unlink(path.c_str());
    }
    return file;
}

bool is_plain_file(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
