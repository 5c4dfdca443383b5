#pragma once
// What the screen shows of a button of the main screen: where it lies, its
// captions in both languages and their colour group, the squares of its
// scope or format toggle or of its buffer selector; and the small squares
// beside the buttons. The screen draws the faces start-up hands it
// (main_screen.h).

#include <cstdint>

#include "core/editor_state.h"
#include "core/screen_rect.h"
#include "ui/two_languages.h"

// The small squares, captions 31 to 72, stand in columns beside the button
// or panel they serve, 15 pixels apart.
struct SquareColumn {
    int first_index = 0;
    int count = 0;
    int x = 0;
    int first_y = 0;
    bool plus_minus = false;  // +/- steppers; the others are up/down toggles
};
inline constexpr SquareColumn square_columns[] = {
    {31, 8, 105, 360},   // up/down beside Hall, Echo, Roomsound, Play
    {39, 8, 225, 360},   // up/down beside Volume Up, Volume Down, Fade In, Fade Out
    {47, 4, 345, 360},   // up/down beside Backwards, Low Filter
    {51, 4, 345, 420, true},  // +/- beside Read In, Play Buffer
    {55, 10, 465, 330, true},  // +/- beside Record Voice, Save, Insert, Paste, Merge
    {65, 2, 465, 300, true},  // +/- beside From M.1 Mix
    {67, 2, 585, 390, true},  // +/- of the sample rate
    {69, 4, 585, 420},   // up/down beside File Load, File Save
};
inline constexpr int first_square_index = 31;
inline constexpr int square_size = 15;

// The last caption index the columns hold: a new column is drawn and tested
// as soon as it stands in square_columns.
constexpr int last_square_of_columns() {
    int last = first_square_index - 1;
    for (const SquareColumn& column : square_columns) {
        if (column.first_index + column.count - 1 > last) last = column.first_index + column.count - 1;
    }
    return last;
}
inline constexpr int last_square_index = last_square_of_columns();

// The square of caption index 31 to 72; an empty rectangle for any other index.
constexpr ScreenRect square_box(int index) {
    for (const SquareColumn& column : square_columns) {
        const int row = index - column.first_index;
        if (row >= 0 && row < column.count) {
            const int y = column.first_y + row * square_size;
            return {column.x, y, column.x + square_size, y + square_size};
        }
    }
    return {};
}

// Every caption index from the first to the last stands in exactly one
// column, and every square lies on the screen.
constexpr bool square_columns_hold_every_index_once() {
    for (int index = first_square_index; index <= last_square_index; ++index) {
        int columns = 0;
        for (const SquareColumn& column : square_columns) {
            if (index >= column.first_index && index < column.first_index + column.count) ++columns;
        }
        if (columns != 1 || !on_screen(square_box(index))) return false;
    }
    return true;
}
static_assert(square_columns_hold_every_index_once());

// Whether the square of a caption index is a +/- stepper's, not a toggle's.
constexpr bool plus_minus_square(int index) {
    for (const SquareColumn& column : square_columns) {
        if (index >= column.first_index && index < column.first_index + column.count) return column.plus_minus;
    }
    return false;
}

// The second line of a button that works on the marked part.
inline constexpr TwoLanguageText part_caption_text{"   Part", " Ausschnitt"};

// The colour of a button's second caption line: its group's.
enum CaptionColour : uint8_t { plain_caption = 15, effect_caption = 1, buffer_caption = 4, file_caption = 6 };

// The up/down square pair beside a button: a scope toggle chooses the whole
// work area ("File") or the marked part, a format toggle the format named on
// File Load and File Save. The up square sets the field to 1, the down square
// (the next square) back to 0.
struct Toggle {
    uint8_t EditorState::*field = nullptr;  // none: the button has no toggle
    int up_square_index = 0;                 // see square_box
    ScreenRect label_bar;
    ScreenPoint up_text_at;
    ScreenPoint down_text_at;
    bool scope = true;  // false for a format toggle
    // The up square steps the field on to this value, the down square back
    // to 0: the save format has a third one.
    uint8_t last_value = 1;
};

// The +/- square pair beside a buffer button: it steps the number of the
// buffer the button uses, shown in the button's second line.
struct BufferSelector {
    int16_t EditorState::*field = nullptr;  // none: the button uses no buffer
    int plus_square_index = 0;               // see square_box; - is the next one
    ScreenRect number_bar;
    ScreenPoint number_at;
};

// What the screen shows of a button: its box, captions and colour group,
// and the squares of its toggle or buffer selector. What a click on it does
// is the control table's (app/control_table.h).
struct ControlFace {
    ScreenRect box;
    CaptionColour colour = plain_caption;
    TwoLanguageText line1;  // both lines placed inside the box; a lone line is centred
    TwoLanguageText line2;
    Toggle toggle;
    BufferSelector selector;
};
