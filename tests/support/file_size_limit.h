#pragma once
// The process's file size limit (RLIMIT_FSIZE) for the life of the object:
// a writer that meets it fails with an error once ignore_write_signals ran.

#include <cstdint>
#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit kept{};
};
