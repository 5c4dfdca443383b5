#include "platform/disk.h"

#include "platform/disk_testing.h"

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
#include <sys/syscall.h>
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

ssize_t write_at(int descriptor, const uint8_t* bytes, std::size_t count, uint64_t offset) {
    if (stream_hooks != nullptr && stream_hooks->write_at != nullptr) {
        return stream_hooks->write_at(descriptor, bytes, count, offset);
    }
    return pwrite(descriptor, bytes, count, static_cast<off_t>(offset));
}

// A regular file of the directory opened with open(2) flags, its facts in
// info; -1 when it cannot be opened or is anything else.
int open_plain_file_at(int directory, const std::string& name, int flags, struct stat& info) {
    // Non-blocking, so that a pipe of that name fails at once instead of
    // waiting for a partner; it makes no difference to a regular file.
    const int descriptor = openat(directory, name.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (descriptor < 0) return -1;
    if (fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode)) return descriptor;
    close(descriptor);
    return -1;
}

// The same as a stream in this stdio mode; nullptr when it cannot be had.
std::FILE* open_plain_stream(int directory, const std::string& name, int flags, const char* mode) {
    struct stat info {};
    const int descriptor = open_plain_file_at(directory, name, flags, info);
    if (descriptor < 0) return nullptr;
    std::FILE* file = stream_of(descriptor, mode, name);
    if (file == nullptr) close(descriptor);
    return file;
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

namespace {
void (*disk_step_hook)(const DiskStep&) = nullptr;
void disk_step(DiskStepKind kind, int descriptor = -1, const std::string& first = {}, const std::string& second = {}) {
    if (disk_step_hook != nullptr) disk_step_hook({kind, descriptor, first, second});
}
}  // namespace

void set_disk_step_hook_for_tests(void (*hook)(const DiskStep&)) { disk_step_hook = hook; }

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

bool write_open_file_at(std::FILE* file, uint64_t offset, const uint8_t* bytes, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t put = write_at(descriptor_of(file), bytes + done, count - done, offset + done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool close_written_file(std::FILE* file) {
    const bool written = std::fflush(file) == 0 && std::ferror(file) == 0;
    return std::fclose(file) == 0 && written;
}

bool truncate_file(const std::string& path, int64_t length) {
    return truncate(path.c_str(), static_cast<off_t>(length)) == 0;
}

bool flush_to_disk(std::FILE* file) {
    if (std::fflush(file) != 0) return false;
    disk_step(DiskStepKind::flush, descriptor_of(file));
    return fsync(descriptor_of(file)) == 0;
}

std::string resolved_directory(const std::string& directory) {
    char resolved[PATH_MAX] = {};
    if (realpath(directory.c_str(), resolved) == nullptr) return {};
    struct stat info {};
    if (stat(resolved, &info) != 0 || !S_ISDIR(info.st_mode)) return {};
    return resolved;
}

bool make_private_directories(const std::string& path) {
    struct stat info {};
    if (path.empty()) return false;
    if (stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    const std::size_t slash = path.find_last_not_of('/') == std::string::npos
                                  ? std::string::npos
                                  : path.rfind('/', path.find_last_not_of('/'));
    if (slash != std::string::npos && slash > 0 && !make_private_directories(path.substr(0, slash))) return false;
    // Another editor may make it at the same moment.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string make_temporary_directory(const std::string& prefix) {
    const char* base = std::getenv("TMPDIR");
    std::string path = (base != nullptr && base[0] == '/' ? std::string(base) : std::string("/tmp")) + "/" + prefix +
                       "XXXXXX";
    if (mkdtemp(path.data()) == nullptr) return {};
    return path;
}

bool remove_empty_directory(const std::string& path) { return rmdir(path.c_str()) == 0; }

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

void delete_file_at(int directory, const std::string& name) {
    disk_step(DiskStepKind::remove, -1, name);
    unlinkat(directory, name.c_str(), 0);
}

bool rename_file_at(int directory, const std::string& source, const std::string& target) {
    disk_step(DiskStepKind::rename, -1, source, target);
    return renameat(directory, source.c_str(), directory, target.c_str()) == 0;
}

bool exchange_files_at(int directory, const std::string& first, const std::string& second,
                       const std::string& through) {
#if defined(SYS_renameat2) && defined(RENAME_EXCHANGE)
    disk_step(DiskStepKind::exchange, -1, first, second);
    if (syscall(SYS_renameat2, directory, first.c_str(), directory, second.c_str(), RENAME_EXCHANGE) == 0) return true;
    if (errno != ENOSYS && errno != EINVAL) return false;
#endif
    if (!rename_file_at(directory, first, through)) return false;
    if (!rename_file_at(directory, second, first)) {
        rename_file_at(directory, through, first);
        return false;
    }
    return rename_file_at(directory, through, second);
}

bool truncate_open_file(std::FILE* file, int64_t length) {
    if (std::fflush(file) != 0) return false;
    disk_step(DiskStepKind::truncate, descriptor_of(file));
    return ftruncate(descriptor_of(file), static_cast<off_t>(length)) == 0;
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

Removal remove_entry_at(int directory, const std::string& name, bool directory_entry) {
    if (unlinkat(directory, name.c_str(), directory_entry ? AT_REMOVEDIR : 0) == 0) return Removal::removed;
    return errno == EACCES || errno == EROFS ? Removal::unwritable : Removal::kept;
}

void set_stream_hooks_for_tests(const StreamHooks* hooks) { stream_hooks = hooks; }

namespace {

FileIdentity identity_of(const struct stat& info) {
    return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

// pwrite until every byte is written.
bool write_all_at(int descriptor, const uint8_t* bytes, std::size_t count, off_t offset) {
    while (count > 0) {
        const ssize_t put = pwrite(descriptor, bytes, count, offset);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        count -= static_cast<std::size_t>(put);
        offset += put;
    }
    return true;
}

CopyOutcome copy_between(int from, const struct stat& from_info, int to, const struct stat& to_info,
                         uint8_t* block, std::size_t block_size) {
    const off_t length = from_info.st_size;
    if (length > to_info.st_size) {
        // Reserved before any byte changes, so that a full disk leaves the
        // old content; the bytes beyond the old end are cut off again.
        if (posix_fallocate(to, 0, length) != 0) {
            return ftruncate(to, to_info.st_size) == 0 ? CopyOutcome::untouched : CopyOutcome::torn;
        }
    }
    for (off_t offset = 0; offset < length;) {
        const ssize_t got = pread(from, block, block_size, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || !write_all_at(to, block, static_cast<std::size_t>(got), offset)) return CopyOutcome::torn;
        offset += got;
    }
    if (ftruncate(to, length) != 0 || fsync(to) != 0) return CopyOutcome::torn;
    return CopyOutcome::copied;
}

}  // namespace

FileIdentity file_identity(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return {};
    return identity_of(info);
}

FileIdentity directory_identity(int directory) {
    struct stat info {};
    if (fstat(directory, &info) != 0) return {};
    return identity_of(info);
}

NameFacts name_facts_at(int directory, const std::string& name) {
    struct stat info {};
    NameFacts facts;
    if (fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        facts.kind = errno == ENOENT ? NameKind::missing : NameKind::other;
        return facts;
    }
    facts.kind = S_ISREG(info.st_mode)    ? NameKind::plain_file
                 : S_ISLNK(info.st_mode)  ? NameKind::symbolic_link
                 : S_ISFIFO(info.st_mode) ? NameKind::pipe
                 : S_ISDIR(info.st_mode)  ? NameKind::directory
                                          : NameKind::other;
    facts.permissions = static_cast<unsigned>(info.st_mode) & 07777u;
    facts.owner = static_cast<uint32_t>(info.st_uid);
    facts.group = static_cast<uint32_t>(info.st_gid);
    facts.links = static_cast<uint64_t>(info.st_nlink);
    facts.inode = static_cast<uint64_t>(info.st_ino);
    return facts;
}

std::string link_text_at(int directory, const std::string& name) {
    char text[PATH_MAX] = {};
    const ssize_t length = readlinkat(directory, name.c_str(), text, sizeof text);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof text) return {};
    return std::string(text, static_cast<std::size_t>(length));
}

int open_directory_without_links(const std::string& path) {
    if (!path.starts_with('/')) return -1;
    int directory = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::size_t start = 1;
    while (directory >= 0 && start < path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, slash - start);
        const int inner = openat(directory, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(directory);
        directory = inner;
        start = slash + 1;
    }
    return directory;
}

std::FILE* create_new_file_at(int directory, const std::string& name, unsigned permissions, bool& taken) {
    const int descriptor = openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                  static_cast<mode_t>(permissions));
    taken = descriptor < 0 && errno == EEXIST;
    if (descriptor < 0) return nullptr;
    std::FILE* file = stream_of(descriptor, "wb", name);
    if (file == nullptr) {
        close(descriptor);
        unlinkat(directory, name.c_str(), 0);
    }
    return file;
}

void take_owner_and_mode(std::FILE* file, uint32_t owner, uint32_t group, unsigned permissions) {
    const int descriptor = descriptor_of(file);
    // Only the superuser gives a file away; a user may still hand it to a
    // group of their own. A change of owner clears the set-id bits, so the
    // mode comes after it. What is not permitted, or a file system without
    // owners or modes, leaves the file as it was made.
    if (fchown(descriptor, static_cast<uid_t>(owner), static_cast<gid_t>(group)) != 0 &&
        fchown(descriptor, static_cast<uid_t>(-1), static_cast<gid_t>(group)) != 0) {
        // Neither is permitted: the file stays the saving user's, with the mode.
    }
    fchmod(descriptor, static_cast<mode_t>(permissions));
}

bool sync_directory_at(int directory) {
    disk_step(DiskStepKind::directory_sync, directory);
    if (directory != AT_FDCWD) return fsync(directory) == 0;
    // The current directory has no descriptor of its own to sync.
    const int current = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (current < 0) return false;
    const bool synced = fsync(current) == 0;
    close(current);
    return synced;
}

CopyOutcome copy_file_over_at(int directory, const std::string& source, const std::string& target,
                              uint8_t* block, std::size_t block_size) {
    struct stat from_info {};
    struct stat to_info {};
    const int from = open_plain_file_at(directory, source, O_RDONLY | O_NOFOLLOW, from_info);
    const int to = from < 0 ? -1 : open_plain_file_at(directory, target, O_WRONLY | O_NOFOLLOW, to_info);
    CopyOutcome outcome = CopyOutcome::untouched;
    if (to >= 0 && identity_of(from_info) != identity_of(to_info)) {
        outcome = copy_between(from, from_info, to, to_info, block, block_size);
    }
    if (from >= 0) close(from);
    if (to >= 0) close(to);
    return outcome;
}
