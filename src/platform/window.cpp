/*
 * Remembers whether a window is wanted, so that graphics mode succeeds without one, and passes
 * presents on to the build's own window code.
 */
#include "platform/window.h"

#include "platform/graphics.h"

namespace {

bool wanted = false;

}  // namespace

void use_window(bool want) { wanted = want; }
bool window_wanted() { return wanted; }

bool graphics_mode() {
    reset_surface();
    if (!window_wanted()) return true;
    return open_window();
}

void text_mode() { hide_window(); }

void present_frame() { present_window(false); }
void present_frame_now() { present_window(true); }
