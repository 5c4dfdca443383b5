#include "platform/disk.h"

#include <algorithm>
#include <atomic>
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

// Attempts at a lock file that another process deletes and makes anew
// between our open and our lock.
constexpr int lock_attempts = 100;
// Readable by every user: another user's editor locks it through a
// read-only descriptor, so it can tell a held lock from a stale file.
constexpr mode_t lock_file_mode = 0644;
// open_existing_lock_file: the file went between the look and the open.
constexpr int lock_file_gone = -2;

std::optional<int> lock_failure_override;

// The lock held, for the clean-up of a quit signal: the name is written
// before the directory is published.
std::atomic<int> held_lock_directory{-1};
static_assert(std::atomic<int>::is_always_lock_free);
char held_lock_name[NAME_MAX + 1] = {};

bool same_entry(int descriptor, int directory, const char* name) {
    struct stat opened {};
    struct stat named {};
    return fstat(descriptor, &opened) == 0 && fstatat(directory, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// The regular file already at the name, for reading and writing where it
// may be and for reading only where not (another user's, a read-only file
// system). -1 for anything else there or a file that cannot be opened.
int open_existing_lock_file(int directory, const char* name) {
    struct stat info {};
    if (fstatat(directory, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? lock_file_gone : -1;
    if (!S_ISREG(info.st_mode)) return -1;
    int descriptor = openat(directory, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0 && (errno == EACCES || errno == EROFS)) {
        descriptor = openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    if (descriptor < 0) return errno == ENOENT ? lock_file_gone : -1;
    struct stat opened {};
    if (fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

int try_lock(int descriptor) {
    if (!lock_failure_override) return flock(descriptor, LOCK_EX | LOCK_NB);
    errno = *lock_failure_override;
    return -1;
}

LockResult lock_refusal(int error) {
    if (error == EWOULDBLOCK) return LockResult::held_elsewhere;
    return error == ENOLCK || error == EOPNOTSUPP ? LockResult::not_supported : LockResult::failed;
}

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
    if (fstat(fileno(file), &info) != 0) return -1;
    return static_cast<int64_t>(info.st_size);
}

std::size_t read_open_file_at(std::FILE* file, uint64_t offset, uint8_t* into, std::size_t count) {
    const ssize_t got = pread(fileno(file), into, count, static_cast<off_t>(offset));
    return got < 0 ? 0 : static_cast<std::size_t>(got);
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

int current_directory_handle() { return AT_FDCWD; }

int open_directory(const std::string& path) { return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

void close_directory(int directory) {
    if (directory >= 0) close(directory);
}

std::FILE* open_file_at(int directory, const std::string& name, const char* mode) {
    const int flags = open_flags(mode);
    if (flags < 0) return nullptr;
    // Non-blocking, so that a pipe of that name fails at once instead of
    // waiting for a partner; it makes no difference to a regular file.
    const int descriptor = openat(directory, name.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (descriptor < 0) return nullptr;
    struct stat info {};
    std::FILE* file = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) ? fdopen(descriptor, mode) : nullptr;
    if (file == nullptr) close(descriptor);
    return file;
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
    return ftruncate(fileno(file), static_cast<off_t>(length)) == 0;
}

LockResult lock_file_at(int directory, const std::string& name, int& lock_descriptor) {
    for (int attempt = 0; attempt < lock_attempts; ++attempt) {
        int descriptor =
            openat(directory, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, lock_file_mode);
        const bool created = descriptor >= 0;
        if (created) {
            fchmod(descriptor, lock_file_mode);
        } else {
            if (errno != EEXIST) return LockResult::failed;
            descriptor = open_existing_lock_file(directory, name.c_str());
            if (descriptor == lock_file_gone) continue;
            if (descriptor < 0) return LockResult::in_the_way;
        }
        if (try_lock(descriptor) != 0) {
            const int error = errno;
            // A file held elsewhere is the holder's, even one we made: it
            // locked it between our open and our lock.
            if (created && error != EWOULDBLOCK && same_entry(descriptor, directory, name.c_str())) {
                unlinkat(directory, name.c_str(), 0);
            }
            close(descriptor);
            return lock_refusal(error);
        }
        // The holder before us may have deleted the file between our open
        // and our lock: a lock on a file no longer at the name guards
        // nothing, so the file now at the name is taken instead.
        if (same_entry(descriptor, directory, name.c_str())) {
            lock_descriptor = descriptor;
            std::snprintf(held_lock_name, sizeof held_lock_name, "%s", name.c_str());
            held_lock_directory.store(directory);
            return LockResult::taken;
        }
        close(descriptor);
    }
    return LockResult::failed;
}

void release_lock(int lock_descriptor) {
    if (lock_descriptor < 0) return;
    held_lock_directory.store(-1);
    close(lock_descriptor);
}

void set_lock_failure_for_tests(std::optional<int> error_number) { lock_failure_override = error_number; }

void delete_held_lock_file_in_signal() {
    const int directory = held_lock_directory.load();
    if (directory >= 0) unlinkat(directory, held_lock_name, 0);
}

EntryKind entry_kind_at(int directory, const std::string& name) {
    struct stat info {};
    if (fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? EntryKind::none : EntryKind::other;
    }
    if (S_ISREG(info.st_mode)) return EntryKind::plain_file;
    if (S_ISFIFO(info.st_mode)) return EntryKind::pipe;
    return S_ISDIR(info.st_mode) ? EntryKind::directory : EntryKind::other;
}

std::FILE* create_new_file_at(int directory, const std::string& name, bool& taken) {
    const int descriptor = openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    taken = descriptor < 0 && errno == EEXIST;
    if (descriptor < 0) return nullptr;
    std::FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr) {
        close(descriptor);
        unlinkat(directory, name.c_str(), 0);
    }
    return file;
}

Removal remove_entry_at(int directory, const std::string& name, bool directory_entry) {
    if (unlinkat(directory, name.c_str(), directory_entry ? AT_REMOVEDIR : 0) == 0) return Removal::removed;
    return errno == EACCES || errno == EROFS ? Removal::unwritable : Removal::kept;
}
