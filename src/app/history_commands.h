#pragma once
// Undo and Redo: Ctrl+Z, and Ctrl+Shift+Z or Ctrl+Y, and the two fields at
// the right end of the caption strip. Each takes back (or does again) the
// last operation that changed the work area or a buffer, and shows the whole
// sample as after an edit; a step that could not be read or written leaves
// its message and everything as it was.

#include "platform/pointer.h"

void undo_command();
void redo_command();
// A left click inside one of the two fields.
void history_field_regions(const PointerPoll& poll);
// The fields as the history stands: greyed where there is nothing to do.
void show_history_fields();
