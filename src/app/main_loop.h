#pragma once

#include "platform/pointer.h"

// Runs until EXIT (its button or Ctrl+Q) or a closed window ends it; over
// unsaved changes only once the user has let them go ("Save changes?").
void main_loop();
// One pass: waits for a press, handles it, and waits as the press asks (for
// the release, or for the next repeat of a held square).
void main_loop_pass();

// A pass's squares, after the marks and before the command buttons, in
// their fixed order.
void square_regions(const PointerPoll& poll);
