#include "platform/window.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/graphics.h"
#include "platform/pointer_sprite.h"
#include "platform/web/page.h"

namespace {

// The tab repaints at most once a display refresh; a present more often than
// that would only be overwritten.
constexpr double refresh_ms = 16.0;

struct Window {
    bool attached = false;
    bool shown = false;
    bool needs_present = true;
    double last_present_ms = -refresh_ms;
    int scale = 1;
    std::vector<uint32_t> frame;
    std::vector<uint8_t> rgba;
    int sprite_x = 0;
    int sprite_y = 0;
    bool sprite_over_window = false;
    bool sprite_visible = false;
};

Window win;

// The canvas holds exactly 640x480 pixels; the page scales it without smoothing.
// The heap is fixed and not shared, so the image can lie over the frame in
// it: putImageData copies the pixels once, straight onto the canvas.
EM_JS(void, put_frame_on_canvas, (const uint8_t* rgba, int width, int height), {
    const canvas = document.getElementById("screen");
    const context = canvas.getContext("2d");
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    context.putImageData(new ImageData(pixels, width, height), 0, 0);
});

EM_BOOL on_tab_resized(int, const EmscriptenUiEvent*, void*) {
    window_resized();
    return EM_FALSE;
}

}  // namespace

void present_window(bool now) {
    if (!win.shown || screen_blanked()) return;
    if (!now && !framebuffer_dirty() && !win.needs_present) return;
    const double time_ms = emscripten_get_now();
    if (!now && time_ms - win.last_present_ms < refresh_ms) return;
    framebuffer_to_rgb(win.frame.data());
    if (win.sprite_visible && win.sprite_over_window) lay_pointer_sprite(win.frame.data(), win.sprite_x, win.sprite_y);
    for (std::size_t i = 0; i < win.frame.size(); ++i) {
        const uint32_t rgb = win.frame[i];
        win.rgba[i * 4] = static_cast<uint8_t>(rgb >> 16);
        win.rgba[i * 4 + 1] = static_cast<uint8_t>(rgb >> 8);
        win.rgba[i * 4 + 2] = static_cast<uint8_t>(rgb);
        win.rgba[i * 4 + 3] = 255;
    }
    put_frame_on_canvas(win.rgba.data(), screen_width, screen_height);
    clear_framebuffer_dirty();
    win.needs_present = false;
    win.last_present_ms = time_ms;
}

// The canvas is always there; opening it the first time ties the page to it.
bool open_window() {
    if (!win.attached) {
        win.frame.assign(static_cast<std::size_t>(screen_width) * screen_height, 0);
        win.rgba.assign(win.frame.size() * 4, 0);
        attach_page();
        emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, on_tab_resized);
        window_resized();
        win.attached = true;
    }
    win.shown = true;
    win.needs_present = true;
    return true;
}

// A tab cannot hide its canvas between two screens without a flicker: the
// last frame stays until the next one.
void hide_window() { win.shown = false; }

bool window_open() { return win.attached && win.shown; }

void place_pointer_sprite(int x, int y, bool over_window) {
    if (x == win.sprite_x && y == win.sprite_y && over_window == win.sprite_over_window) return;
    win.sprite_x = x;
    win.sprite_y = y;
    win.sprite_over_window = over_window;
    if (win.sprite_visible) win.needs_present = true;
}

void set_pointer_sprite_visible(bool visible) {
    if (visible == win.sprite_visible) return;
    win.sprite_visible = visible;
    win.needs_present = true;
}

void window_needs_present() { win.needs_present = true; }

void window_resized() {
    win.scale = fit_canvas_to_tab();
    win.needs_present = true;
}

const std::vector<uint32_t>& presented_frame() { return win.frame; }

WindowLayout window_layout() {
    WindowLayout layout;
    double width = 0;
    double height = 0;
    emscripten_get_element_css_size("#screen", &width, &height);
    layout.window_width = static_cast<int>(width);
    layout.window_height = static_cast<int>(height);
    layout.scale = win.scale;
    return layout;
}
