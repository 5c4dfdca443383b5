#pragma once
// The main screen's controls: their names, and the one table of their
// records, one each in the order of Control: its face (ui/main_screen_controls.h)
// and its command. The screen draws the faces, the toggles and the buffer
// selectors are gathered from them, and the main loop runs each button's
// command.

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/message_codes.h"
#include "edit/outcome.h"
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

// Whether the whole sample is redrawn after a button's action, read against
// the action's outcome.
enum class Redraw : uint8_t {
    none,
    always,
    unless_message,           // not when the outcome carries a message
    done_or_failed_in_place,  // not after a refusal, nothing to do, or a failed new work area
    with_rates_when_done,     // only when done, and the rate readouts after it
};

// What a click on a button does, as the main loop runs it: nothing at all
// unless the guard holds; then the press, the pre-check, the free-space test
// and the growth limit, the progress text around the action, the redraw
// after it, and the release. The action's outcome gives the message.
struct ControlCommand {
    bool right_edge = false;               // the face's right edge counts as inside
    bool (*guard)() = nullptr;             // nothing at all happens unless it holds
    bool (*precheck)() = nullptr;          // after the press; sets message_code when it fails, unless asked
    uint64_t (*free_bound)() = nullptr;    // free_disk_space must exceed it
    uint64_t (*growth_bound)() = nullptr;  // the sample count after the action, within the longest work area
    MessageCode progress_code = message_none;
    Outcome (*action)() = nullptr;
    Redraw redraw = Redraw::none;          // of the whole sample, before the progress text goes
    bool stays_pressed = false;            // EXIT: not released
};

// For the screen: the faces in the order of Control.
extern const std::span<const ControlFace> main_screen_controls;
const ControlCommand& control_command(Control control);

ScreenRect control_box(Control control);

// A pass's command buttons and the rate stepper, after its squares.
void command_regions(const PointerPoll& poll);
// The main screen's keys, each as a click on its button: Space Play, Ctrl+S
// File Save, Ctrl+O File Load, Ctrl+Q EXIT; any other key does nothing.
void key_command(Key key);
// A control's command as a click runs it once its guard has held and its
// face is pressed: pre-check, free-space test, growth limit, progress text,
// action and redraw; the guard is not asked and the face stays as it is.
void run_command(Control control);
