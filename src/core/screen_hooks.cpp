/*
 * Keeps its own copy of the hooks and tests each pointer, so either one may be left null.
 */
#include "core/screen_hooks.h"

namespace {
ScreenHooks screen;
}  // namespace

void set_screen_hooks(const ScreenHooks& hooks) { screen = hooks; }

void begin_progress(MessageCode code) {
    if (screen.show_progress != nullptr) screen.show_progress(code);
}

void end_progress() {
    if (screen.clear_progress != nullptr) screen.clear_progress();
}
