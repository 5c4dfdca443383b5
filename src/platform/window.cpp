#include "platform/window.h"

// Placeholder until this part is written.
void use_window(bool) {}
bool window_wanted() { return false; }
bool open_window() { return false; }
void hide_window() {}
bool window_open() { return false; }
void present_frame() {}
void present_frame_now() {}
bool write_framebuffer_png(const std::string&) { return false; }
