/*
 * Keeps the unsaved mark and its asterisk in step with edits, undo and redo, and asks before
 * marked changes are lost.
 */
#include "app/unsaved_changes.h"

#include "app/commands.h"
#include "core/editor_state.h"
#include "edit/history.h"
#include "platform/quit.h"
#include "ui/question_box.h"
#include "ui/readouts.h"

void note_change() {
    // With the mark already set, the name field needs no redraw.
    if (editor.message_code != message_none || editor.work_area_changed) return;
    editor.work_area_changed = true;
    draw_name_field();
}

void note_step_walked() {
    const bool changed = !at_saved_work_area();
    if (changed == editor.work_area_changed) return;
    editor.work_area_changed = changed;
    draw_name_field();
}

bool changes_unsaved() { return editor.work_area_changed; }

bool changes_may_go() {
    if (!changes_unsaved()) return true;
    const SaveAnswer answer = ask_save_changes();
    take_window_close();
    if (answer == SaveAnswer::cancel) return false;
    if (answer == SaveAnswer::save) save_file_command();
    // After a save the mark itself decides: still set means the save failed, so the changes stay.
    return answer == SaveAnswer::dont_save || !changes_unsaved();
}
