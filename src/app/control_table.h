#pragma once
// The main screen's controls: their names, and the one table of their
// records (ui/main_screen_controls.h), one each in the order of Control. The
// screen draws the table, the toggles and the buffer selectors are gathered
// from it, and the main loop runs each button's command from it.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/pointer.h"
#include "ui/main_screen_controls.h"

// In the order the screen draws the buttons.
enum class Control : uint8_t {
    show_full, show_part, soundless, delete_part, speed_down, speed_up, pack,
    hall, echo, room, play, volume_up, volume_down, fade_in, fade_out, reverse, filter,
    read_in, play_buffer, record, save_buffer, insert, paste, merge, mix,
    load, save, setup, exit,
};
inline constexpr std::size_t control_count = static_cast<std::size_t>(Control::exit) + 1;

// For the screen: the records in the order of Control.
extern const std::span<const ControlRecord> main_screen_controls;

ScreenRect control_box(Control control);

// A pass's command buttons and the rate stepper, after its squares.
void command_regions(const PointerPoll& poll);
// The main screen's keys, each as a click on its button: Space Play, Ctrl+S
// File Save, Ctrl+O File Load, Ctrl+Q EXIT; any other key does nothing.
void key_command(Key key);
// A control's command as a click runs it once its guard has held and its
// face is pressed: pre-check, free-space test, progress text, action and
// redraw; the guard is not asked and the face stays as it is.
void run_command(Control control);
