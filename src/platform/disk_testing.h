#pragma once
// Tests put a layer of their own between the program and its files: every
// stream the disk services open is made by these hooks, and every positioned
// read and write goes through them, so that a test can fail chosen reads and
// writes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <sys/types.h>

struct StreamHooks {
    // A stream over an open descriptor, in a stdio mode, for the file opened
    // under this name (the name in its directory, or the path).
    std::FILE* (*open)(int descriptor, const char* mode, const std::string& name);
    // The descriptor under a stream that open made.
    int (*descriptor)(std::FILE* file);
    // pread(2) on a descriptor of a stream that open made.
    ssize_t (*read_at)(int descriptor, uint8_t* into, std::size_t count, uint64_t offset);
    // pwrite(2) on a descriptor of a stream that open made; nullptr leaves
    // positioned writes plain.
    ssize_t (*write_at)(int descriptor, const uint8_t* bytes, std::size_t count, uint64_t offset) = nullptr;
};

// nullptr puts back the plain streams.
void set_stream_hooks_for_tests(const StreamHooks* hooks);

// free_disk_space_of and free_disk_space_at report this value instead
// of the real free space; nullopt ends it.
void set_free_disk_space_for_tests(std::optional<uint32_t> bytes);

// The lock in lock_file_at fails with this error number instead of
// being asked for; nullopt ends it.
void set_lock_failure_for_tests(std::optional<int> error_number);

// Called before every change of the files' names or lengths and every flush
// to the disk, so that a test can end the process there or log the order of
// the steps; nullptr ends it.
enum class DiskStepKind { flush, remove, rename, exchange, truncate, directory_sync };
struct DiskStep {
    DiskStepKind kind;
    int descriptor = -1;  // flush, truncate: the file's
    std::string first;    // remove, rename, exchange: the names in the directory
    std::string second;
};
void set_disk_step_hook_for_tests(void (*hook)(const DiskStep& step));
