#include "platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/graphics.h"
#include "platform/pointer.h"
#include "platform/pointer_sprite.h"

namespace {

constexpr Uint32 default_refresh_ms = 16;

struct Window {
    bool wanted = false;
    bool video_started = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool shown = false;
    bool needs_present = true;
    Uint64 last_present_ms = 0;
    Uint32 refresh_ms = default_refresh_ms;
    std::vector<uint32_t> frame;
    int sprite_x = 0;
    int sprite_y = 0;
    bool sprite_over_window = false;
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
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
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

// The largest whole factor at which 640x480 fits the usable desktop.
int desktop_scale() {
    SDL_Rect usable = {};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return std::max(1, std::min(usable.w / screen_width, usable.h / screen_height));
}

void close_window() {
    if (win.texture != nullptr) SDL_DestroyTexture(win.texture);
    if (win.renderer != nullptr) SDL_DestroyRenderer(win.renderer);
    if (win.window != nullptr) SDL_DestroyWindow(win.window);
    win.texture = nullptr;
    win.renderer = nullptr;
    win.window = nullptr;
    win.shown = false;
}

bool create_window() {
    const int scale = desktop_scale();
    win.window = SDL_CreateWindow("Tonspindel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screen_width * scale,
                                  screen_height * scale, SDL_WINDOW_RESIZABLE);
    if (win.window != nullptr) win.renderer = SDL_CreateRenderer(win.window, -1, 0);
    if (win.renderer != nullptr) {
        win.texture = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        screen_width, screen_height);
    }
    if (win.texture == nullptr) {
        close_window();
        return false;
    }
    SDL_SetTextureScaleMode(win.texture, SDL_ScaleModeNearest);
    SDL_SetWindowMinimumSize(win.window, screen_width / 4, screen_height / 4);
    SDL_RenderSetLogicalSize(win.renderer, screen_width, screen_height);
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

void present(bool now) {
    if (win.window == nullptr || !win.shown || screen_blanked()) return;
    if (!now && !framebuffer_dirty() && !win.needs_present) return;
    const Uint64 time_ms = SDL_GetTicks64();
    if (!now && time_ms - win.last_present_ms < win.refresh_ms) return;
    framebuffer_to_rgb(win.frame.data());
    if (pointer_visible() && win.sprite_over_window) lay_pointer_sprite(win.frame.data(), win.sprite_x, win.sprite_y);
    SDL_UpdateTexture(win.texture, nullptr, win.frame.data(), screen_width * 4);
    SDL_SetRenderDrawColor(win.renderer, 0, 0, 0, 255);
    SDL_RenderClear(win.renderer);
    SDL_RenderCopy(win.renderer, win.texture, nullptr, nullptr);
    SDL_RenderPresent(win.renderer);
    clear_framebuffer_dirty();
    win.needs_present = false;
    win.last_present_ms = time_ms;
}

}  // namespace

void use_window(bool wanted) { win.wanted = wanted; }
bool window_wanted() { return win.wanted; }

bool open_window() {
    if (!start_video()) return false;
    if (win.window == nullptr && !create_window()) return false;
    SDL_ShowWindow(win.window);
    SDL_RaiseWindow(win.window);
    win.shown = true;
    win.needs_present = true;
    return true;
}

void hide_window() {
    if (win.window == nullptr) return;
    SDL_HideWindow(win.window);
    win.shown = false;
}

bool window_open() { return win.window != nullptr && win.shown; }

void present_frame() { present(false); }
void present_frame_now() { present(true); }

void place_pointer_sprite(int x, int y, bool over_window) {
    if (x == win.sprite_x && y == win.sprite_y && over_window == win.sprite_over_window) return;
    win.sprite_x = x;
    win.sprite_y = y;
    win.sprite_over_window = over_window;
    if (pointer_visible()) win.needs_present = true;
}

void window_needs_present() { win.needs_present = true; }

// Whole-number scale while the window holds at least one full frame; below
// that the frame shrinks to fit, still in its aspect ratio.
void window_resized() {
    if (win.renderer == nullptr) return;
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(win.renderer, &width, &height);
    const bool whole = width >= screen_width && height >= screen_height;
    SDL_RenderSetIntegerScale(win.renderer, whole ? SDL_TRUE : SDL_FALSE);
    win.needs_present = true;
}

const std::vector<uint32_t>& presented_frame() { return win.frame; }

WindowLayout window_layout() {
    WindowLayout layout;
    if (win.renderer == nullptr) return layout;
    SDL_GetRendererOutputSize(win.renderer, &layout.window_width, &layout.window_height);
    float scale_x = 0.0f;
    float scale_y = 0.0f;
    SDL_RenderGetScale(win.renderer, &scale_x, &scale_y);
    const int whole = static_cast<int>(scale_x);
    layout.scale = static_cast<float>(whole) == scale_x ? whole : 0;
    return layout;
}
