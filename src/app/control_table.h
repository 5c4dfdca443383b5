#pragma once
// The one table of the main screen's controls, one record each in the order
// of Control (ui/main_screen_controls.h): the screen draws it, the toggles
// and the buffer selectors are gathered from it, and the main loop runs each
// button's command from it.

#include <span>

#include "platform/pointer.h"
#include "ui/main_screen_controls.h"

extern const std::span<const ControlRecord> main_screen_controls;

const ControlRecord& control_record(Control control);
ScreenRect control_box(Control control);

// A pass's command buttons and the rate stepper, after its squares.
void command_regions(const PointerPoll& poll);
// A control's command as a click runs it once its guard has held and its
// face is pressed: pre-check, free-space test, progress text, action and
// redraw; the guard is not asked and the face stays as it is.
void run_command(Control control);
