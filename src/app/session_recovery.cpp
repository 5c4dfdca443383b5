#include "app/session_recovery.h"

#include "core/editor_state.h"
#include "edit/history.h"
#include "edit/session_record.h"
#include "sound/scratch_store.h"

namespace {
EditorState state_before_record;
}  // namespace

bool session_left_behind() {
    state_before_record = editor;
    // The work area may be under the play file's name when it was being played.
    const bool work_area = scratch_file_length(work_area_file) >= work_area_overhead ||
                           scratch_file_length(play_file_name) >= work_area_overhead;
    return work_area && scratch_file_length(header_file) > 0 && read_session_record();
}

void take_session_back() { roll_back_pending_step(); }

void let_session_go() {
    editor = state_before_record;
    history = {};
}
