#pragma once
// The +/- square pairs beside the buffer buttons, as the main screen's
// control records give them: each steps the number, 1 to 999, of the buffer
// its button uses, shown in the button's second line.

#include <span>

#include "platform/pointer.h"
#include "ui/main_screen_controls.h"

inline constexpr int lowest_buffer = 1;
inline constexpr int highest_buffer = 999;

// The selectors of the buffer buttons, in the order of Control, gathered
// from the control table.
extern const std::span<const BufferSelector> buffer_selectors;

// + steps up while below 999, - down while above 1; repeats while held.
void selector_region(const BufferSelector& selector, const PointerPoll& poll);
