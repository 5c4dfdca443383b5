#pragma once
// What the floors below the screen ask of it while they work: a progress
// text around a long step (a load, a save). Start-up hands in the screen's
// own functions; until then (and in a program without a screen) these draw
// nothing.

#include "core/message_codes.h"

struct ScreenHooks {
    void (*show_progress)(MessageCode code) = nullptr;
    void (*clear_progress)() = nullptr;
};

void set_screen_hooks(const ScreenHooks& hooks);

// The progress text of code until end_progress.
void begin_progress(MessageCode code);
void end_progress();
