#include "platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <unistd.h>

#include "platform/graphics.h"
#include "platform/pointer_sprite.h"

namespace {

constexpr Uint32 default_refresh_ms = 16;

// Where the 640x480 frame sits in the window: a whole-number scale, centred
// and letterboxed, or (scale 0) shrunk to fit in its aspect ratio.
struct Placement {
    int window_width = 0;
    int window_height = 0;
    int scale = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct Window {
    bool video_started = false;
    SDL_Window* window = nullptr;
    bool shown = false;
    bool whole_window_due = true;  // opened, uncovered or resized: redraw it all
    Uint64 last_present_ms = 0;
    Uint32 refresh_ms = default_refresh_ms;
    Placement placement;
    std::vector<uint32_t> frame;
    std::vector<uint32_t> row;  // one scaled row on its way to the window
    int sprite_x = 0;
    int sprite_y = 0;
    bool sprite_over_window = false;
    bool sprite_visible = false;
    // The pointer sprite as the window shows it now.
    bool sprite_shown = false;
    int shown_sprite_x = 0;
    int shown_sprite_y = 0;
    bool first_frame_due = false;  // shown, and no frame presented since
    bool present_held = false;     // the last present waits for the refresh
};

Window win;

bool driver_is_headless(const char* driver) {
    return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

bool start_video() {
    if (win.video_started) return true;
    // The quit signals are ours (quit.h); a click that focuses the window
    // counts as a click.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The frame goes straight into the window's own pixels: an accelerated
    // renderer would load a whole OpenGL stack to show 640x480 pixels.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // Without a display SDL quietly picks its offscreen driver; only a user
    // who asked for a headless driver gets one.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver_is_headless(SDL_GetCurrentVideoDriver()) && (asked == nullptr || *asked == '\0')) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    win.video_started = true;
    return true;
}

// Test hook: with TONSPINDEL_SHOWN_FD naming an open descriptor, one line
// goes there each time the window, newly shown, has presented its first
// frame, so that a test clicks only into a window that shows something.
void tell_first_frame_shown() {
    if (!win.first_frame_due) return;
    win.first_frame_due = false;
    const char* text = SDL_getenv("TONSPINDEL_SHOWN_FD");
    if (text == nullptr) return;
    const char* end = text + std::strlen(text);
    int fd = -1;
    const auto [rest, error] = std::from_chars(text, end, fd);
    if (error != std::errc() || rest != end || fd < 0) return;
    static constexpr char line[] = "shown\n";
    [[maybe_unused]] const ssize_t written = write(fd, line, sizeof line - 1);
}

// The largest whole factor at which 640x480 fits the usable desktop.
int desktop_scale() {
    SDL_Rect usable = {};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return std::max(1, std::min(usable.w / screen_width, usable.h / screen_height));
}

void close_window() {
    if (win.window != nullptr) SDL_DestroyWindow(win.window);
    win.window = nullptr;
    win.shown = false;
}

Placement place_frame(int window_width, int window_height) {
    Placement p;
    p.window_width = window_width;
    p.window_height = window_height;
    p.scale = std::min(window_width / screen_width, window_height / screen_height);
    if (p.scale >= 1) {
        p.width = screen_width * p.scale;
        p.height = screen_height * p.scale;
    } else if (window_width * screen_height < window_height * screen_width) {
        p.width = window_width;
        p.height = window_width * screen_height / screen_width;
    } else {
        p.height = window_height;
        p.width = window_height * screen_width / screen_height;
    }
    p.left = (window_width - p.width) / 2;
    p.top = (window_height - p.height) / 2;
    return p;
}

bool create_window() {
    const int scale = desktop_scale();
    win.window = SDL_CreateWindow("Tonspindel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screen_width * scale,
                                  screen_height * scale, SDL_WINDOW_RESIZABLE);
    if (win.window == nullptr) return false;
    if (SDL_GetWindowSurface(win.window) == nullptr) {
        close_window();
        return false;
    }
    SDL_SetWindowMinimumSize(win.window, screen_width / 4, screen_height / 4);
    window_resized();
    SDL_DisplayMode mode = {};
    if (SDL_GetWindowDisplayMode(win.window, &mode) == 0 && mode.refresh_rate > 0) {
        win.refresh_ms = static_cast<Uint32>(std::max(1, 1000 / mode.refresh_rate));
    }
    // The pointer is our own sprite, drawn into the frame.
    SDL_ShowCursor(SDL_DISABLE);
    win.frame.assign(static_cast<std::size_t>(screen_width) * screen_height, 0);
    return true;
}

ScreenBox sprite_box(int x, int y) {
    return {x, y, std::min(x + pointer_sprite_width, screen_width) - 1,
            std::min(y + pointer_sprite_height, screen_height) - 1};
}

// One row of window pixels in the window's own format.
void put_row(SDL_Surface* surface, int x, int y, int width) {
    auto* target = static_cast<uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch +
                   static_cast<std::ptrdiff_t>(x) * surface->format->BytesPerPixel;
    SDL_ConvertPixels(width, 1, SDL_PIXELFORMAT_RGB888, win.row.data(), width * 4, surface->format->format, target,
                      surface->pitch);
}

// The box of the converted frame, scaled, into the window's pixels; the
// window rectangle it covered.
SDL_Rect scale_into(SDL_Surface* surface, const ScreenBox& box) {
    const Placement& p = win.placement;
    if (p.scale >= 1) {
        const int s = p.scale;
        const int columns = box.right - box.left + 1;
        win.row.resize(static_cast<std::size_t>(columns * s));
        for (int y = box.top; y <= box.bottom; ++y) {
            const uint32_t* source = &win.frame[static_cast<std::size_t>(y * screen_width + box.left)];
            uint32_t* target = win.row.data();
            for (int x = 0; x < columns; ++x) target = std::fill_n(target, s, source[x]);
            for (int copy = 0; copy < s; ++copy) {
                put_row(surface, p.left + box.left * s, p.top + y * s + copy, columns * s);
            }
        }
        return {p.left + box.left * s, p.top + box.top * s, columns * s, (box.bottom - box.top + 1) * s};
    }
    // Shrunk: every window pixel takes the frame pixel it falls on.
    win.row.resize(static_cast<std::size_t>(p.width));
    for (int y = 0; y < p.height; ++y) {
        const uint32_t* source = &win.frame[static_cast<std::size_t>(y * screen_height / p.height * screen_width)];
        for (int x = 0; x < p.width; ++x) win.row[static_cast<std::size_t>(x)] = source[x * screen_width / p.width];
        put_row(surface, p.left, p.top + y, p.width);
    }
    return {p.left, p.top, p.width, p.height};
}

}  // namespace

// Only what changed since the last present goes to the window: the
// framebuffer's changed box and the pointer sprite's old and new places.
void present_window(bool now) {
    win.present_held = false;
    if (win.window == nullptr || !win.shown || screen_blanked()) return;
    const bool sprite_wanted = win.sprite_visible && win.sprite_over_window;
    ScreenBox box = framebuffer_dirty_box();
    const bool sprite_moved = sprite_wanted != win.sprite_shown ||
                              (sprite_wanted && (win.sprite_x != win.shown_sprite_x || win.sprite_y != win.shown_sprite_y));
    if (sprite_moved && win.sprite_shown) box = united(box, sprite_box(win.shown_sprite_x, win.shown_sprite_y));
    if (sprite_moved && sprite_wanted) box = united(box, sprite_box(win.sprite_x, win.sprite_y));
    if (win.whole_window_due) box = whole_screen_box;
    if (box.empty()) return;
    const Uint64 time_ms = SDL_GetTicks64();
    if (!now && time_ms - win.last_present_ms < win.refresh_ms) {
        win.present_held = true;
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(win.window);
    if (surface == nullptr) return;
    // Never draw past the window's pixels, whatever size was reported last.
    if (surface->w != win.placement.window_width || surface->h != win.placement.window_height) {
        win.placement = place_frame(surface->w, surface->h);
        win.whole_window_due = true;
        box = whole_screen_box;
    }
    framebuffer_box_to_rgb(win.frame.data(), box);
    if (sprite_wanted) lay_pointer_sprite(win.frame.data(), win.sprite_x, win.sprite_y);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    // The letterbox is black; it is painted whenever the whole window is.
    if (win.whole_window_due) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_Rect covered = scale_into(surface, box);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (win.whole_window_due) covered = {0, 0, surface->w, surface->h};
    SDL_UpdateWindowSurfaceRects(win.window, &covered, 1);
    clear_framebuffer_dirty();
    win.whole_window_due = false;
    win.sprite_shown = sprite_wanted;
    win.shown_sprite_x = win.sprite_x;
    win.shown_sprite_y = win.sprite_y;
    win.last_present_ms = time_ms;
    tell_first_frame_shown();
}

bool open_window() {
    if (!start_video()) return false;
    if (win.window == nullptr && !create_window()) return false;
    SDL_ShowWindow(win.window);
    SDL_RaiseWindow(win.window);
    if (!win.shown) win.first_frame_due = true;
    win.shown = true;
    win.whole_window_due = true;
    return true;
}

void hide_window() {
    if (win.window == nullptr) return;
    SDL_HideWindow(win.window);
    win.shown = false;
}

bool window_open() { return win.window != nullptr && win.shown; }

int held_present_due_ms() {
    if (!win.present_held) return -1;
    const Uint64 since_ms = SDL_GetTicks64() - win.last_present_ms;
    return since_ms >= win.refresh_ms ? 0 : static_cast<int>(win.refresh_ms - since_ms);
}

void place_pointer_sprite(int x, int y, bool over_window) {
    win.sprite_x = x;
    win.sprite_y = y;
    win.sprite_over_window = over_window;
}

void set_pointer_sprite_visible(bool visible) { win.sprite_visible = visible; }

void window_needs_present() { win.whole_window_due = true; }

// Whole-number scale while the window holds at least one full frame; below
// that the frame shrinks to fit, still in its aspect ratio.
void window_resized() {
    if (win.window == nullptr) return;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(win.window, &width, &height);
    win.placement = place_frame(width, height);
    win.whole_window_due = true;
}

LogicalPoint window_to_screen(int x, int y) {
    const Placement& p = win.placement;
    if (p.width <= 0 || p.height <= 0) return {x, y};
    // Floor division, so that the black border left and above clamps to 0.
    const auto floor_div = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    return {floor_div((x - p.left) * screen_width, p.width), floor_div((y - p.top) * screen_height, p.height)};
}

const std::vector<uint32_t>& presented_frame() { return win.frame; }

WindowLayout window_layout() {
    return {win.placement.window_width, win.placement.window_height, win.placement.scale};
}
