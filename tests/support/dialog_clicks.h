#pragma once
// Scripted pointer polls for driving the modal dialogs: clicks made of a
// button-down poll and the button-up poll that the dialogs wait for.

#include <initializer_list>
#include <vector>

#include "platform/pointer.h"

// Buttons down at (x, y), then all up at the same place.
std::vector<PointerPoll> click(int x, int y, int buttons = left_button);
// A poll with no button down.
std::vector<PointerPoll> idle_poll(int x = 0, int y = 0);
// The pieces one after another.
std::vector<PointerPoll> script(std::initializer_list<std::vector<PointerPoll>> pieces);
