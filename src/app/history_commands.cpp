/*
 * Takes an undo or redo step, asked for by command or by a click in a field, only while the
 * history offers one. Both directions share the same redraw afterwards.
 */
#include "app/history_commands.h"

#include "app/hit_area.h"
#include "app/unsaved_changes.h"
#include "core/editor_state.h"
#include "edit/history.h"
#include "platform/pointer_buttons.h"
#include "ui/main_screen.h"
#include "ui/main_screen_layout.h"
#include "ui/wave_view.h"

namespace {

void after_step(bool stepped) {
    if (stepped) {
        note_step_walked();
        show_whole_sample();
    }
    // Runs after a failed step too, so the fields match the history even when the sample is not
    // redrawn.
    show_history_fields();
}

}  // namespace

void undo_command() {
    if (undo_available()) after_step(undo_step());
}

void redo_command() {
    if (redo_available()) after_step(redo_step());
}

void history_field_regions(const PointerPoll& poll) {
    if (poll.buttons != left_button) return;
    if (inside(interior(undo_field), poll.x, poll.y)) undo_command();
    if (inside(interior(redo_field), poll.x, poll.y)) redo_command();
}

void show_history_fields() { draw_history_fields(undo_available(), redo_available()); }
