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

void redraw_whole_sample() {
    if (screen.show_whole_sample != nullptr) screen.show_whole_sample();
}

void redraw_rate_readouts() {
    if (screen.draw_rate_readouts != nullptr) screen.draw_rate_readouts();
}
