#include "app/unsaved_changes.h"

#include "core/editor_state.h"
#include "ui/readouts.h"

void note_change() {
    if (editor.message_code != message_none || editor.work_area_changed) return;
    editor.work_area_changed = true;
    draw_name_field();
}
