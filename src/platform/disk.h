#pragma once
// Disk services: free space of a directory's file system, file lengths, and
// the lock of a directory. File access itself is C stdio with the modes the program names.
// The *_at services act on names inside a directory held open by its handle,
// so that they stay there whatever the process's current directory becomes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Free bytes of the file system that holds this directory (available blocks
// times fragment size), saturated at 4,294,967,295 so that it never wraps; 0
// when it cannot be asked.
uint32_t free_disk_space_of(const std::string& directory);
// Length of a file in bytes, or -1 when it cannot be opened.
int64_t file_length(const std::string& path);
// Length in bytes of an open file, or -1; leaves its position and buffer alone.
int64_t open_file_length(std::FILE* file);
// Up to count bytes of an open file from offset on, read where they lie
// (pread): the stream's position and buffer are left alone. How many there
// were.
std::size_t read_open_file_at(std::FILE* file, uint64_t offset, uint8_t* into, std::size_t count);
// count bytes written over an open file from offset on, where they go
// (pwrite): the stream's position, buffer and error flag are left alone.
// False when not all of them could be written.
bool write_open_file_at(std::FILE* file, uint64_t offset, const uint8_t* bytes, std::size_t count);
// Cut a file to this length; false when it cannot be done.
bool truncate_file(const std::string& path, int64_t length);
// Flush the stream and have the system put its bytes on the disk (fsync);
// false when either fails.
bool flush_to_disk(std::FILE* file);
// The absolute path of an existing directory, without "." or ".." parts or
// symbolic links; "" when it does not resolve.
std::string resolved_directory(const std::string& directory);
// The directory and every missing one above it made, each readable by its
// owner alone (mode 0700); true when the path then is a directory. One that
// is there already keeps its mode.
bool make_private_directories(const std::string& path);

// A new directory of mode 0700 in $TMPDIR (/tmp when it is not set or not
// absolute), its name prefix and six random characters; "" when none could
// be made.
std::string make_temporary_directory(const std::string& prefix);
// Remove this directory once it is empty; false when it could not be.
bool remove_empty_directory(const std::string& path);

// The handle that stands for the process's current directory, whatever it is
// at the moment of each call.
int current_directory_handle();
// A handle of this directory, or -1 when it cannot be opened.
int open_directory(const std::string& path);
void close_directory(int directory);
// Open a regular file for reading, following symbolic links as a user's
// file may; nullptr when it cannot be had or is anything else.
std::FILE* open_file(const std::string& path);
// Flushes and closes a stream that was written: false when any write to it
// failed (its error flag is sticky) or the flush or the close did.
bool close_written_file(std::FILE* file);
// Open a regular file in the directory with a stdio mode ("rb", "rb+", "wb",
// "wb+", "r"); nullptr when it cannot be had or is anything else (a
// directory, a pipe, a device, a symbolic link). A mode that writes makes the
// file anew, never through another name of an existing one: a regular file
// under the name is removed first.
std::FILE* open_file_at(int directory, const std::string& name, const char* mode);
// Length of a regular file in the directory, or -1.
int64_t file_length_at(int directory, const std::string& name);
// Delete a file in the directory; a missing file is not an error, and a
// directory of that name is never removed.
void delete_file_at(int directory, const std::string& name);
// Replace target by source in one step, both in the directory.
bool rename_file_at(int directory, const std::string& source, const std::string& target);
// Free bytes of the file system holding the directory, saturated as
// free_disk_space_of is; 0 when it cannot be asked.
uint32_t free_disk_space_at(int directory);
// Cut an open file to this length after writing out what its stream holds.
bool truncate_open_file(std::FILE* file, int64_t length);

// An advisory lock (flock) on a regular file in the directory, held until
// released or until the process ends in any way. A missing file is made
// anew, readable by every user whatever the umask, so that another user's
// editor can try its lock too; one that is there is never followed through
// a link. not_supported: the file system has no locks (ENOLCK, as a network
// file system without a lock service gives); in_the_way: something under the
// name is no regular file, or cannot be opened; failed: the file cannot be
// made. A file made by this call is deleted again unless the lock is taken.
enum class LockResult { taken, held_elsewhere, not_supported, in_the_way, failed };
// The descriptor of the held lock file goes to lock_descriptor.
LockResult lock_file_at(int directory, const std::string& name, int& lock_descriptor);
void release_lock(int lock_descriptor);

// Saving over a file: what stands under a name, its owner and mode, and the
// copy that writes a new content into the file itself, for a save that must
// keep the file's other names (hard links).

// Device and inode of a file or directory; both 0 when it cannot be asked.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
// Of what a path names, links followed.
FileIdentity file_identity(const std::string& path);
// Of a directory held open.
FileIdentity directory_identity(int directory);

enum class NameKind { missing, plain_file, symbolic_link, pipe, directory, other };
// What a name in the directory is itself (a link is not followed).
struct NameFacts {
    NameKind kind = NameKind::missing;
    unsigned permissions = 0;  // the mode's low twelve bits
    uint32_t owner = 0;
    uint32_t group = 0;
    uint64_t links = 0;
    uint64_t inode = 0;
};
NameFacts name_facts_at(int directory, const std::string& name);
// The text of a symbolic link in the directory; "" when it is none.
std::string link_text_at(int directory, const std::string& name);
// The directory of an absolute path, opened part by part from the root
// without following a symbolic link anywhere on the way; -1 when it cannot.
int open_directory_without_links(const std::string& path);
// Make a new regular file in the directory and open it for writing, as "wb"
// does, with these permission bits less the umask; never anything that is
// already there, a symbolic link included. nullptr when it cannot be made,
// with taken true when the name was already in use.
std::FILE* create_new_file_at(int directory, const std::string& name, unsigned permissions, bool& taken);
// Give an open file this owner and group where the system permits it (else
// at least the group, where permitted), then these permission bits where
// the file system keeps them.
void take_owner_and_mode(std::FILE* file, uint32_t owner, uint32_t group, unsigned permissions);
// Put the directory's entries (a rename or delete in it) on the disk.
bool sync_directory_at(int directory);
// The two names in the directory change their files in one step, where the
// system can; elsewhere (the browser's file system) in three renames
// through `through`, a name that must be free.
bool exchange_files_at(int directory, const std::string& first, const std::string& second,
                       const std::string& through);
// Write the whole of source, a regular file in the directory, over target,
// another regular file there, from its first byte on, cut target to that
// length and put it on the disk. Neither name may be a symbolic link. The
// room a longer content needs is reserved first: untouched when nothing of
// target was changed (a full disk, no write permission), torn when a write
// failed midway.
enum class CopyOutcome { copied, untouched, torn };
CopyOutcome copy_file_over_at(int directory, const std::string& source, const std::string& target,
                              uint8_t* block, std::size_t block_size);

// For a quit signal that ends the process at once: the file of the lock held
// (lock_file_at) is deleted, by async-signal-safe calls only.
void delete_held_lock_file_in_signal();

// Remove a file, a pipe or (directory_entry true) an empty directory in the
// directory. unwritable: the directory takes no change (not writable, a
// read-only file system); kept: the entry is not this process's to remove
// (another user's in a sticky directory, a directory with entries in it).
enum class Removal { removed, unwritable, kept };
Removal remove_entry_at(int directory, const std::string& name, bool directory_entry);
