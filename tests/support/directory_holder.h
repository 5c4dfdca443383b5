#pragma once
// Another editor in a directory (the current one unless named): a process of its own that takes
// the scratch directory, as start-up does, and holds it until it is killed.

#include <string>
#include <sys/types.h>

class DirectoryHolder {
public:
    // Returns once the other process holds the directory.
    explicit DirectoryHolder(const std::string& directory = ".");
    ~DirectoryHolder();
    DirectoryHolder(const DirectoryHolder&) = delete;
    DirectoryHolder& operator=(const DirectoryHolder&) = delete;
    bool holds() const { return held; }
    // SIGKILL, and wait for it to be gone.
    void kill_it();

private:
    pid_t holder = -1;
    bool held = false;
};
