#pragma once
// What only tests use of the pointer: scripted polls and a missing mouse.

#include <vector>

#include "platform/pointer.h"

// The polls are taken from this list in order, without waiting, keys and
// all; a left button that is down in a poll and was up in the one before counts as
// a left press. When the list runs out, the program is asked to end as if the
// window had been closed.
void use_scripted_pointer(std::vector<PointerPoll> polls);
// How many scripted polls are left.
int scripted_polls_left();
// pointer_reset answers 0 while this is false.
void set_mouse_present(bool present);
