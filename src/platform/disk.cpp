#include "platform/disk.h"

#include "platform/disk_testing.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

std::optional<uint32_t> free_space_override;

uint32_t saturated_free_bytes(const struct statvfs& info) {
    const unsigned long long bytes =
        static_cast<unsigned long long>(info.f_bavail) * static_cast<unsigned long long>(info.f_frsize);
    return static_cast<uint32_t>(std::min<unsigned long long>(bytes, 0xFFFFFFFFULL));
}

// The open(2) flags of a stdio mode; -1 for a mode the program never uses.
int open_flags(const std::string& mode) {
    const bool update = mode.find('+') != std::string::npos;
    if (mode.starts_with('r')) return update ? O_RDWR : O_RDONLY;
    if (mode.starts_with('w')) return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    return -1;
}

// The plain streams; tests put a layer of their own between the program and
// its files (platform/disk_testing.h).
const StreamHooks* stream_hooks = nullptr;

std::FILE* stream_of(int descriptor, const char* mode, const std::string& name) {
    if (stream_hooks != nullptr) return stream_hooks->open(descriptor, mode, name);
    return fdopen(descriptor, mode);
}

int descriptor_of(std::FILE* file) {
    const int descriptor = fileno(file);
    if (descriptor >= 0 || stream_hooks == nullptr) return descriptor;
    return stream_hooks->descriptor(file);
}

ssize_t read_at(int descriptor, uint8_t* into, std::size_t count, uint64_t offset) {
    if (stream_hooks != nullptr) return stream_hooks->read_at(descriptor, into, count, offset);
    return pread(descriptor, into, count, static_cast<off_t>(offset));
}

// A regular file of the directory opened with open(2) flags, as a stream in
// this stdio mode; nullptr when it is anything else.
std::FILE* open_plain_stream(int directory, const std::string& name, int flags, const char* mode) {
    // Non-blocking, so that a pipe of that name fails at once instead of
    // waiting for a partner; it makes no difference to a regular file.
    const int descriptor = openat(directory, name.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (descriptor < 0) return nullptr;
    struct stat info {};
    std::FILE* file = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) ? stream_of(descriptor, mode, name) : nullptr;
    if (file == nullptr) close(descriptor);
    return file;
}

// Attempts at a lock file that another process deletes and makes anew
// between our open and our lock.
constexpr int lock_attempts = 100;

}  // namespace

uint32_t free_disk_space_of(const std::string& directory) {
    if (free_space_override) return *free_space_override;
    struct statvfs info {};
    if (statvfs(directory.c_str(), &info) != 0) return 0;
    return saturated_free_bytes(info);
}

uint32_t free_disk_space_at(int directory) {
    if (free_space_override) return *free_space_override;
    if (directory == AT_FDCWD) return free_disk_space_of(".");
    struct statvfs info {};
    if (fstatvfs(directory, &info) != 0) return 0;
    return saturated_free_bytes(info);
}

void set_free_disk_space_for_tests(std::optional<uint32_t> bytes) { free_space_override = bytes; }

int64_t file_length(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<int64_t>(info.st_size);
}

int64_t open_file_length(std::FILE* file) {
    struct stat info {};
    if (fstat(descriptor_of(file), &info) != 0) return -1;
    return static_cast<int64_t>(info.st_size);
}

std::size_t read_open_file_at(std::FILE* file, uint64_t offset, uint8_t* into, std::size_t count) {
    // A read may give fewer bytes than asked without being at the end.
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = read_at(descriptor_of(file), into + done, count - done, offset + done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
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
    return fsync(descriptor_of(file)) == 0;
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
    std::FILE* file = stream_of(descriptor, "wb", path);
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

int current_directory_handle() { return AT_FDCWD; }

int open_directory(const std::string& path) { return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

void close_directory(int directory) {
    if (directory >= 0) close(directory);
}

std::FILE* open_file(const std::string& path) { return open_plain_stream(AT_FDCWD, path, O_RDONLY, "rb"); }

std::FILE* open_file_at(int directory, const std::string& name, const char* mode) {
    const int flags = open_flags(mode);
    if (flags < 0) return nullptr;
    if ((flags & O_CREAT) != 0) {
        // Written anew: whatever regular file stood under the name goes
        // first, so that nothing written here reaches another name of it (a
        // hard link); anything else under the name stays and is refused.
        struct stat info {};
        if (fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
            unlinkat(directory, name.c_str(), 0);
        }
        return open_plain_stream(directory, name, (flags & ~O_TRUNC) | O_EXCL | O_NOFOLLOW, mode);
    }
    return open_plain_stream(directory, name, flags | O_NOFOLLOW, mode);
}

int64_t file_length_at(int directory, const std::string& name) {
    struct stat info {};
    if (fstatat(directory, name.c_str(), &info, 0) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<int64_t>(info.st_size);
}

void delete_file_at(int directory, const std::string& name) { unlinkat(directory, name.c_str(), 0); }

bool rename_file_at(int directory, const std::string& source, const std::string& target) {
    return renameat(directory, source.c_str(), directory, target.c_str()) == 0;
}

bool truncate_open_file(std::FILE* file, int64_t length) {
    if (std::fflush(file) != 0) return false;
    return ftruncate(descriptor_of(file), static_cast<off_t>(length)) == 0;
}

LockResult lock_file_at(int directory, const std::string& name, int& lock_descriptor) {
    for (int attempt = 0; attempt < lock_attempts; ++attempt) {
        int descriptor = openat(directory, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Another user's lock file can still be locked through a read-only
        // descriptor.
        if (descriptor < 0 && errno == EACCES) descriptor = openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor < 0) return LockResult::failed;
        if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            const bool elsewhere = errno == EWOULDBLOCK;
            close(descriptor);
            return elsewhere ? LockResult::held_elsewhere : LockResult::failed;
        }
        // The holder before us may have deleted the file between our open
        // and our lock: a lock on a file no longer at the name guards
        // nothing, so the file now at the name is taken instead.
        struct stat locked {};
        struct stat named {};
        if (fstat(descriptor, &locked) == 0 && fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
            lock_descriptor = descriptor;
            return LockResult::taken;
        }
        close(descriptor);
    }
    return LockResult::failed;
}

void release_lock(int lock_descriptor) {
    if (lock_descriptor >= 0) close(lock_descriptor);
}

void set_stream_hooks_for_tests(const StreamHooks* hooks) { stream_hooks = hooks; }
