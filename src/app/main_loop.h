#pragma once

#include "platform/pointer.h"

// Runs until the EXIT button has been clicked.
void main_loop();

// The squares of step 4 of a pass, in their fixed order.
void square_regions(const PointerPoll& poll);
