/*
 * Forks a child that takes the directory, reports the outcome as one byte through a pipe and then
 * sleeps until SIGKILL.
 */
#include "support/directory_holder.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "sound/scratch_store.h"

DirectoryHolder::DirectoryHolder(const std::string& directory) {
    int ready[2] = {-1, -1};
    if (pipe(ready) != 0) return;
    holder = fork();
    if (holder == 0) {
        const char taken = take_scratch_directory(directory) == ScratchDirectory::ready ? 'y' : 'n';
        if (write(ready[1], &taken, 1) != 1) _exit(1);
        for (;;) pause();
    }
    // With the parent's write end closed, a child that dies before answering ends the read instead
    // of blocking it.
    close(ready[1]);
    char answer = 0;
    held = holder > 0 && read(ready[0], &answer, 1) == 1 && answer == 'y';
    close(ready[0]);
}

DirectoryHolder::~DirectoryHolder() { kill_it(); }

void DirectoryHolder::kill_it() {
    if (holder <= 0) return;
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    holder = -1;
}
