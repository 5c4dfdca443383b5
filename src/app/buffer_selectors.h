#pragma once
// The +/- square pairs beside the buffer buttons: each steps the number, 1 to
// 999, of the buffer its button uses, shown in the button's second line.

#include <cstdint>

#include "core/editor_state.h"
#include "platform/pointer.h"
#include "ui/main_screen_layout.h"

struct BufferSelector {
    int16_t EditorState::*field = nullptr;
    int plus_number = 0;  // held square of +; - is the next one
    ScreenRect number_bar;
    ScreenPoint number_at;
};

inline constexpr int lowest_buffer = 1;
inline constexpr int highest_buffer = 999;

// In the order the main loop tests them: mix first, then read, record, play,
// save, insert, overwrite and append.
inline constexpr int selector_count = 8;
extern const BufferSelector buffer_selectors[selector_count];

// + steps up while below 999, - down while above 1; repeats while held.
void selector_region(const BufferSelector& selector, const PointerPoll& poll);
