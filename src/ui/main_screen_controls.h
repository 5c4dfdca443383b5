#pragma once
// The buttons of the main screen, one record each: where the button lies,
// its captions in both languages and their colour group, and the up/down
// squares of its scope or format toggle; and the small squares beside them.
// The screen, the toggles and the command rows of the main loop all read
// these records by `Control`.

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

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
inline constexpr int last_square_index = 72;
inline constexpr int square_size = 15;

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

// Whether the square of a caption index is a +/- stepper's, not a toggle's.
constexpr bool plus_minus_square(int index) {
    for (const SquareColumn& column : square_columns) {
        if (index >= column.first_index && index < column.first_index + column.count) return column.plus_minus;
    }
    return false;
}

enum class Control : uint8_t {
    show_full, show_part, soundless, delete_part, speed_down, speed_up, pack,
    hall, echo, room, play, volume_up, volume_down, fade_in, fade_out, reverse, filter,
    read_in, play_buffer, record, save_buffer, insert, paste, merge, mix,
    load, save, setup, exit,
};
inline constexpr std::size_t control_count = static_cast<std::size_t>(Control::exit) + 1;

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
};

// The +/- square pair beside a buffer button: it steps the number of the
// buffer the button uses, shown in the button's second line.
struct BufferSelector {
    int16_t EditorState::*field = nullptr;  // none: the button uses no buffer
    int plus_square_index = 0;               // see square_box; - is the next one
    ScreenRect number_bar;
    ScreenPoint number_at;
};

struct ControlRecord {
    Control control;
    ScreenRect box;
    CaptionColour colour = plain_caption;
    TwoLanguageText line1;  // both lines placed inside the box; a lone line is centred
    TwoLanguageText line2;
    Toggle toggle;
    BufferSelector selector;
};

// In the order of the enumeration. The buffer numbers start at 1, so the
// captions carry "001". Setup and Exit take their captions from the fixed
// texts of the screen.
inline constexpr ControlRecord main_screen_controls[] = {
    {Control::show_full, {0, 300, 120, 330}, plain_caption, {"   Show", "  Anzeige"}, {"   Full", "   Alles"}, {}, {}},
    {Control::show_part, {0, 330, 120, 360}, plain_caption,
     {"   Show", "  Anzeige"}, {"   Part", " Ausschnitt"}, {}, {}},
    {Control::soundless, {120, 300, 240, 330}, plain_caption,
     {"   Part", " Ausschnitt"}, {" Soundless", "  Glätten"}, {}, {}},
    {Control::delete_part, {120, 330, 240, 360}, plain_caption,
     {"   Part", " Ausschnitt"}, {"  Delete", " Entfernen"}, {}, {}},
    {Control::speed_down, {240, 300, 360, 330}, plain_caption,
     {"   Part", " Ausschnitt"}, {" Speed Down", " Langsamer"}, {}, {}},
    {Control::speed_up, {240, 330, 360, 360}, plain_caption,
     {"   Part", " Ausschnitt"}, {" Speed Up", " Schneller"}, {}, {}},
    {Control::pack, {480, 360, 600, 390}, plain_caption, {" File Packen", " File Packen"}, {"", ""}, {}, {}},
    {Control::hall, {0, 360, 105, 390}, effect_caption, {"   Hall", "   Hall"}, {"   Part", " Ausschnitt"},
     {&EditorState::hall_whole, 31, {10, 376, 95, 388}, {30, 379}, {6, 379}, true}, {}},
    {Control::echo, {0, 390, 105, 420}, effect_caption, {"   Echo", "   Echo"}, {"   Part", " Ausschnitt"},
     {&EditorState::echo_whole, 33, {10, 406, 95, 418}, {30, 409}, {6, 409}, true}, {}},
    {Control::room, {0, 420, 105, 450}, effect_caption, {" Roomsound", " Raumklang"}, {"   Part", " Ausschnitt"},
     {&EditorState::room_whole, 35, {10, 436, 95, 448}, {30, 439}, {6, 439}, true}, {}},
    {Control::play, {0, 450, 105, 480}, effect_caption, {"   Play", "   Hören"}, {"   Part", " Ausschnitt"},
     {&EditorState::play_whole, 37, {10, 466, 95, 478}, {30, 469}, {6, 469}, true}, {}},
    {Control::volume_up, {120, 360, 225, 390}, effect_caption, {" Volume Up", "   Lauter"}, {"   Part", " Ausschnitt"},
     {&EditorState::volume_up_whole, 39, {130, 376, 215, 388}, {150, 379}, {126, 379}, true}, {}},
    {Control::volume_down, {120, 390, 225, 420}, effect_caption,
     {"Volume Down", "   Leiser"}, {"   Part", " Ausschnitt"},
     {&EditorState::volume_down_whole, 41, {130, 406, 215, 418}, {150, 409}, {126, 409}, true}, {}},
    {Control::fade_in, {120, 420, 225, 450}, effect_caption, {"  Fade In", " Einblenden"}, {"   Part", " Ausschnitt"},
     {&EditorState::fade_in_whole, 43, {130, 436, 215, 448}, {150, 439}, {126, 439}, true}, {}},
    {Control::fade_out, {120, 450, 225, 480}, effect_caption, {"  Fade Out", " Ausblenden"}, {"   Part", " Ausschnitt"},
     {&EditorState::fade_out_whole, 45, {130, 466, 215, 478}, {150, 469}, {126, 469}, true}, {}},
    {Control::reverse, {240, 360, 345, 390}, effect_caption, {" Backwards", " Rückwärts"}, {"   Part", " Ausschnitt"},
     {&EditorState::reverse_whole, 47, {250, 376, 335, 388}, {270, 379}, {246, 379}, true}, {}},
    {Control::filter, {240, 390, 345, 420}, effect_caption, {" Low Filter", "Rauschfilter"}, {"   Part", " Ausschnitt"},
     {&EditorState::filter_whole, 49, {250, 406, 335, 418}, {270, 409}, {246, 409}, true}, {}},
    {Control::read_in, {240, 420, 345, 450}, buffer_caption,
     {"  Read In", "  Einlesen"}, {" Buffer 001", " Puffer 001"}, {},
     {&EditorState::read_buffer, 51, {306, 436, 335, 448}, {310, 439}}},
    {Control::play_buffer, {240, 450, 345, 480}, buffer_caption,
     {"   Play", "   Hören"}, {" Buffer 001", " Puffer 001"}, {},
     {&EditorState::play_buffer, 53, {306, 466, 335, 478}, {310, 469}}},
    {Control::record, {360, 330, 465, 360}, buffer_caption,
     {"Record Voice", "Record Voice"}, {" Buffer 001", " Puffer 001"}, {},
     {&EditorState::record_buffer, 55, {426, 346, 455, 358}, {430, 349}}},
    {Control::save_buffer, {360, 360, 465, 390}, buffer_caption,
     {"   Save", " Speichern"}, {" Buffer 001", " Puffer 001"}, {},
     {&EditorState::save_buffer, 57, {426, 376, 455, 388}, {430, 379}}},
    {Control::insert, {360, 390, 465, 420}, buffer_caption,
     {"   Insert", "  Einfügen"}, {" Buffer 001", " Puffer 001"}, {},
     {&EditorState::insert_buffer, 59, {426, 406, 455, 418}, {430, 409}}},
    {Control::paste, {360, 420, 465, 450}, buffer_caption,
     {"   Paste", "Übersch. mit"}, {" Buffer 001", " Puffer 001"}, {},
     {&EditorState::overwrite_buffer, 61, {426, 436, 455, 448}, {430, 439}}},
    {Control::merge, {360, 450, 465, 480}, buffer_caption,
     {"   Merge", "  Anfügen"}, {" Buffer 001", " Puffer 001"}, {},
     {&EditorState::append_buffer, 63, {426, 466, 455, 478}, {430, 469}}},
    {Control::mix, {360, 300, 465, 330}, buffer_caption,
     {"From M.1 Mix", "Ab Mark1 Mix"}, {" Buffer 001", " Puffer 001"}, {},
     {&EditorState::mix_buffer, 65, {426, 316, 455, 328}, {430, 319}}},
    {Control::load, {480, 420, 600, 450}, file_caption, {" File Load", " File Laden"}, {"   PC.VOC", "   PC.VOC"},
     {&EditorState::load_format, 69, {483, 436, 582, 448}, {486, 439}, {510, 439}, false}, {}},
    {Control::save, {480, 450, 600, 480}, file_caption, {" File Save", " Speichern"}, {"   PC.VOC", "   PC.VOC"},
     {&EditorState::save_format, 71, {483, 466, 582, 478}, {486, 469}, {510, 469}, false}, {}},
    {Control::setup, {600, 360, 639, 420}, plain_caption, {}, {}, {}, {}},
    {Control::exit, {600, 420, 639, 480}, plain_caption, {}, {}, {}, {}},
};

constexpr bool controls_in_enumeration_order() {
    if (std::size(main_screen_controls) != control_count) return false;
    for (std::size_t i = 0; i < control_count; ++i) {
        if (static_cast<std::size_t>(main_screen_controls[i].control) != i) return false;
    }
    return true;
}
static_assert(controls_in_enumeration_order(), "one record per control, in the order of Control");

constexpr const ControlRecord& control_record(Control control) {
    return main_screen_controls[static_cast<std::size_t>(control)];
}
constexpr ScreenRect control_box(Control control) { return control_record(control).box; }

// The part of a button that is pressed and clicked: left of the squares of
// its toggle where they lie over the button, as on File Load and File Save.
constexpr ScreenRect control_face(Control control) {
    const ControlRecord& record = control_record(control);
    ScreenRect face = record.box;
    if (record.toggle.field != nullptr) {
        const int squares_x = square_box(record.toggle.up_square_index).x1;
        if (squares_x < face.x2) face.x2 = squares_x;
    }
    return face;
}

// How many controls have the part (their toggle or their buffer selector).
template <auto part>
constexpr std::size_t controls_with() {
    std::size_t count = 0;
    for (const ControlRecord& record : main_screen_controls) count += (record.*part).field != nullptr ? 1 : 0;
    return count;
}

// That part of each control that has it, in the order of Control.
template <auto part>
constexpr auto parts_of_controls() {
    std::array<std::remove_cvref_t<decltype(main_screen_controls[0].*part)>, controls_with<part>()> parts{};
    std::size_t i = 0;
    for (const ControlRecord& record : main_screen_controls) {
        if ((record.*part).field != nullptr) parts[i++] = record.*part;
    }
    return parts;
}
