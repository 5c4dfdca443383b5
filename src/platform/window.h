#pragma once
// The one window that shows the framebuffer. What both builds share is in
// platform/window.cpp; each build's own window file (sdl/, web/) holds the
// rest, over the canvas or SDL video, which only it and the pointer's
// implementation talk to.

#include <cstdint>
#include <string>
#include <vector>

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
// Each build's own present, which both of those call: what changed goes to
// the window, now or (not now) once a display refresh has passed since the
// last present.
void present_window(bool now);
// Milliseconds until the present that the last present_frame held back for
// the display's refresh is due (0: now), or -1 when it held nothing back: a
// desktop poll that waits for input wakes for it.
int held_present_due_ms();
// Write the framebuffer as a PNG image, as the window shows it (no pointer):
// an indexed image whose 16 palette entries are the current colours.
bool write_framebuffer_png(const std::string& path);

// For the pointer services: where the pointer sprite goes (logical
// coordinates), and whether the mouse is over the window at all.
void place_pointer_sprite(int x, int y, bool over_window);
// Whether the pointer shows at all (it is hidden while the screen is drawn).
void set_pointer_sprite_visible(bool visible);
// The window was uncovered: show all of it again at the next present.
void window_needs_present();
void window_resized();
// A position in the window's pixels as a screen position (not clamped):
// the mapping of the present scale and letterbox.
struct LogicalPoint {
    int x = 0;
    int y = 0;
};
LogicalPoint window_to_screen(int x, int y);

// The last frame sent to the window, pointer included: screen_width *
// screen_height 0x00RRGGBB values; empty before the first present.
const std::vector<uint32_t>& presented_frame();
// How the frame sits in the window: whole-number scale (0 when it is scaled
// down to fit) and the window's drawable size.
struct WindowLayout {
    int window_width = 0;
    int window_height = 0;
    int scale = 0;
};
WindowLayout window_layout();
