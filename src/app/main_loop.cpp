#include "app/main_loop.h"

#include <optional>
#include <string>

#include "app/buffer_selectors.h"
#include "app/control_table.h"
#include "app/commands.h"
#include "app/held_squares.h"
#include "app/history_commands.h"
#include "app/hit_area.h"
#include "app/loop_state.h"
#include "app/marks.h"
#include "app/readout_controls.h"
#include "app/toggles.h"
#include "app/unsaved_changes.h"
#include "core/editor_state.h"
#include "edit/history.h"
#include "edit/session_record.h"
#include "platform/dropped_files.h"
#include "platform/quit.h"
#include "ui/message_box.h"

namespace {

constexpr int button_field_top = 284;  // clicks below this row wait for the release
constexpr uint16_t fast_step = 2000;
constexpr uint16_t slow_step = 100;

// Drops are taken for the length of one poll of the main screen's wait,
// however the poll ends.
struct AcceptingDrops {
    AcceptingDrops() { accept_dropped_files(true); }
    ~AcceptingDrops() { accept_dropped_files(false); }
    AcceptingDrops(const AcceptingDrops&) = delete;
    AcceptingDrops& operator=(const AcceptingDrops&) = delete;
};

// Only this wait takes dropped files: a file dropped on the main screen is
// loaded as File Load loads a chosen one, and its message shown at once. A
// window close held for a question ends the wait as a press does.
// When a held square's repeat delay has just passed, its next step is due:
// the first poll is the next of the held button's grid, not a wait for news.
PointerPoll poll_until_pressed() {
    for (;;) {
        PointerPoll poll;
        std::optional<std::string> dropped;
        {
            const AcceptingDrops accepting;
            poll = loop_state.repeat_due == 1 ? poll_held(1) : poll_pointer();
            loop_state.repeat_due = 0;
            dropped = take_dropped_file();
        }
        if (dropped) {
            if (changes_may_go()) load_dropped_file(*dropped);
            if (editor.message_code != message_none) show_message_box();
        }
        if (poll.buttons != 0 || poll.key != Key::none || window_close_held()) return poll;
    }
}

// Waits until the button comes up or, while a held region repeats, until
// repeat_delay polls have passed. The button word of the last poll.
int wait_in_button_field() {
    if (loop_state.repeat_delay > fast_step) loop_state.repeat_delay -= fast_step;
    if (loop_state.repeat_delay <= fast_step && loop_state.repeat_delay > slow_step) {
        loop_state.repeat_delay -= slow_step;
    }
    int buttons = 0;
    if (loop_state.repeatable == 1) {
        buttons = poll_held(loop_state.repeat_delay).buttons;
    } else {
        do {
            buttons = poll_pointer().buttons;
        } while (buttons != 0);
    }
    if (buttons == 0) loop_state.repeat_delay = initial_repeat_delay;
    return buttons;
}

// EXIT, Ctrl+Q and a closed window end the loop only when the changes may
// go; otherwise the editor goes on, EXIT released again, and the message of
// a save that failed is shown.
void end_when_changes_may_go() {
    if (changes_may_go()) {
        loop_state.quit_requested = 1;
        return;
    }
    if (loop_state.quit_requested == 1) release(control_box(Control::exit));
    loop_state.quit_requested = 0;
    if (editor.message_code != message_none) show_message_box();
}

// After a pass that may have changed anything: the session record and the
// Undo and Redo fields as the history now stands.
void keep_session() {
    if (!history_kept()) return;
    write_session_record();
    show_history_fields();
}

void take_key(Key key) {
    if (key == Key::ctrl_z) {
        undo_command();
    } else if (key == Key::ctrl_shift_z || key == Key::ctrl_y) {
        redo_command();
    } else {
        key_command(key);
    }
}

}  // namespace

void main_loop_pass() {
    const PointerPoll poll = poll_until_pressed();
    if (poll.buttons == 0) {
        take_key(poll.key);
        if (editor.message_code != message_none) show_message_box();
        keep_session();
        return;
    }
    mark1_region(poll);
    mark2_region(poll);
    hide_pointer();
    square_regions(poll);
    show_pointer();
    command_regions(poll);
    history_field_regions(poll);

    int buttons = poll.buttons;
    if (poll.y > button_field_top) {
        buttons = wait_in_button_field();
        loop_state.repeat_due = buttons != 0 ? 1 : 0;
    }
    loop_state.repeatable = 0;
    if (buttons == 0) release_held_square();
    if (editor.message_code != message_none) show_message_box();
    keep_session();
}

void square_regions(const PointerPoll& poll) {
    for (const Toggle& toggle : toggles) toggle_region(toggle, poll);
    for (const BufferSelector& selector : buffer_selectors) selector_region(selector, poll);
    seconds_toggle_region(poll);
}

void main_loop() {
    while (loop_state.quit_requested == 0) {
        main_loop_pass();
        const bool window_closed = take_window_close();
        if (window_closed || loop_state.quit_requested == 1) end_when_changes_may_go();
    }
}
