#pragma once
// Questions the editor asks before it goes on: a box in the manner of the
// message boxes, with a line of text and two or three buttons, answered by a
// click on a button or by a key. The box restores the screen under it.

#include <cstdint>

#include "core/screen_rect.h"

// Wider than a message box, for three buttons and the longest text, and in
// the middle of the screen as one.
inline constexpr ScreenRect question_frame{160, 107, 480, 147};

enum class SaveAnswer : uint8_t { save, dont_save, cancel };

// "Save changes?": Save (Return), Don't save (N), Cancel (Escape).
SaveAnswer ask_save_changes();
// "Recover last session?": Yes (Return, Y, J) gives true, No (Escape, N)
// false.
bool ask_recover_session();

// Where the buttons lie.
ScreenRect save_question_button(SaveAnswer answer);
ScreenRect recover_question_button(bool yes);
