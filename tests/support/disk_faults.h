#pragma once
// A layer between the program and its files that fails chosen reads and
// writes, as a failing disk would: every stream the disk services open goes
// through it while faults are set, and so does every positioned read and
// write.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class DiskFaultKind {
    read_error,   // a read that reaches the offset gives what lies before it, the next one fails (EIO)
    short_read,   // a read that reaches past the offset gives only what lies before it; no error
    early_end,    // the file seems to end at the offset
    write_error,  // a write that reaches the offset writes what lies before it, the next one fails (EIO)
};

struct DiskFault {
    std::string name;  // the name the file is opened under, or the last part of its path
    uint64_t offset = 0;
    DiskFaultKind kind = DiskFaultKind::read_error;
};

// Faults for every file opened from now on until the holder goes; how many
// reads or writes they failed or cut is counted. A watch, when given, runs
// before each open, read and write that goes through the layer, on the
// thread that makes it: a test sees what the screen shows while files are
// worked on.
class DiskFaults {
public:
    explicit DiskFaults(std::vector<DiskFault> faults, std::function<void()> watch = {});
    ~DiskFaults();
    DiskFaults(const DiskFaults&) = delete;
    DiskFaults& operator=(const DiskFaults&) = delete;
    // Reads and writes a fault has acted on.
    int hits() const;
};

// Called before every write that goes through the layer, with the name the
// file was opened under (tests that end the process at chosen points, or
// log the order of writes); nullptr ends it.
void set_write_step_hook(void (*hook)(const std::string& name));
