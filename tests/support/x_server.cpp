/*
 * Starts and stops an Xvfb child process and runs xdotool against it through the shell. The server
 * picks its own display number and reports it through a pipe, which start_x_server reads before it
 * returns. The XServer value carries the process id and display to the other functions, and
 * stop_x_server ends the process and clears the value.
 */
#include "support/x_server.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/graphics.h"
#include "platform/window.h"
#include "support/scratch_dir.h"
#include "support/waiting.h"

namespace {

std::string output_of(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
    pclose(pipe);
    return text;
}

// The first line Xvfb writes on the descriptor it was given, or "".
std::string named_display(int fd) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + generous_deadline;
    while (line.empty() || line.back() != '\n') {
        // Worked out anew on each round, so that single bytes or interrupted polls cannot stretch
        // the total wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return "";
        pollfd ready{fd, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        char c = 0;
        if (polled <= 0 || read(fd, &c, 1) != 1) return "";
        line += c;
    }
    line.pop_back();
    return line;
}

}  // namespace

XServer start_x_server(const std::string& screen) {
    XServer server;
    int named[2] = {-1, -1};
    if (pipe(named) != 0) return server;
    const char* const argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr};
    const pid_t child = fork();
    if (child == 0) {
        // Descriptor 3 is the one named to -displayfd in argv.
        dup2(named[1], 3);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        execvp(argv[0], const_cast<char* const*>(argv));
        // Reached only when execvp fails; _exit skips the exit handlers and stream buffers copied
        // from the test process.
        _exit(127);
    }
    // With the parent's write end open, a child that died would never give end of file, and
    // named_display would wait out its deadline.
    close(named[1]);
    if (child < 0) {
        close(named[0]);
        return server;
    }
    // Set even if no display is named later, so stop_x_server can still end the child.
    server.pid = child;
    const std::string number = named_display(named[0]);
    close(named[0]);
    if (!number.empty()) server.display = ":" + number;
    return server;
}

void stop_x_server(XServer& server) {
    if (server.pid <= 0) return;
    kill(server.pid, SIGTERM);
    // Reaps the child, which would otherwise stay behind as a zombie.
    waitpid(server.pid, nullptr, 0);
    server = XServer{};
}

std::string open_editor_window(const XServer& server) {
    setenv("DISPLAY", server.display.c_str(), 1);
    // A driver chosen earlier through the environment, such as offscreen, would keep SDL away from
    // the X server.
    unsetenv("SDL_VIDEODRIVER");
    use_window(true);
    if (!graphics_mode()) return "";
    std::string id;
    wait_until([&] {
        present_frame_now();
        id = output_of("DISPLAY=" + server.display + " xdotool search --onlyvisible --name '^Tonspindel$' 2>/dev/null");
        // Keeps the first id when several windows match; without a newline find gives npos and the
        // text stays whole.
        id = id.substr(0, id.find('\n'));
        return !id.empty();
    });
    return id;
}

bool xdotool(const XServer& server, const std::string& arguments) {
    return run_command("DISPLAY=" + server.display + " xdotool " + arguments) == 0;
}

bool x_input_delivered(const XServer& server) { return xdotool(server, "getmouselocation >/dev/null"); }
