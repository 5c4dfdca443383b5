#include "platform/disk.h"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {
std::optional<uint32_t> free_space_override;
}

uint32_t free_disk_space() {
    if (free_space_override) return *free_space_override;
    struct statvfs info {};
    if (statvfs(".", &info) != 0) return 0;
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

void delete_file(const std::string& path) { std::remove(path.c_str()); }

bool rename_file(const std::string& source, const std::string& target) {
    return std::rename(source.c_str(), target.c_str()) == 0;
}
