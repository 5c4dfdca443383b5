#pragma once
// A real X server for the tests that need one: Xvfb without a window
// manager, on a display it picks itself, so parallel tests never collide.

#include <string>
#include <sys/types.h>

struct XServer {
    std::string display;  // ":N"; empty when the server did not start
    pid_t pid = -1;
};

// Starts Xvfb with one screen of this size ("1280x960x24") and waits until
// it names its display.
XServer start_x_server(const std::string& screen);
void stop_x_server(XServer& server);

// Opens the editor's window on that server (graphics_mode) and waits until
// it is mapped; its window id, or "" when none came.
std::string open_editor_window(const XServer& server);

// Runs xdotool with these arguments on that server; true when it succeeded.
bool xdotool(const XServer& server, const std::string& arguments);
// Once this returns, all input sent to the server before has reached the
// connections of its clients: the server answers a new client only after it
// has flushed what it wrote to the others.
bool x_input_delivered(const XServer& server);
