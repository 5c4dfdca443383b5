#pragma once
// The one window that shows the framebuffer. Only this file's implementation
// and the pointer's talk to SDL video.

#include <string>

// Whether graphics_mode brings up a window: start-up chooses it; tests that
// never do get no window and no SDL video at all.
void use_window(bool wanted);
bool window_wanted();
// Open (or show) the window. False when no display can be had. Under
// SDL_VIDEODRIVER=offscreen or dummy the window runs headless; with no
// window in use at all (tests) the framebuffer simply is not shown.
bool open_window();
void hide_window();
bool window_open();
// Bring the window up to date if the frame changed and a display refresh has
// passed since the last present. Every waiting loop calls it through the poll.
void present_frame();
// Present now, whatever the time: right before a long operation starts.
void present_frame_now();
// Write the framebuffer as a PNG image, as the window shows it (no pointer).
bool write_framebuffer_png(const std::string& path);
