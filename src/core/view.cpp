/*
 * Recomputes step, marks and marked length together from a view's start and end.
 */
#include "core/view.h"

#include "core/editor_state.h"

void set_view_and_marks(uint32_t start, uint32_t end) {
    editor.view_start = start;
    editor.view_end = end;
    editor.view_length = editor.view_end - editor.view_start;
    editor.view_step = static_cast<float>(editor.view_length / 639.0);
    if (editor.view_step < 1.0f) editor.view_step = 1.0f;
    editor.mark1_x = 0;
    // 300 samples give step 1 and mark 300; 6390 give step 10 and mark 639.
    editor.mark2_x = editor.view_length < 639 ? static_cast<uint16_t>(editor.view_length) : 639;
    editor.marked_length = editor.view_length;
}
