/*
 * Paints the whole main screen from tables of rectangles and captions, and sets the editor fields
 * behind its squares to match what is drawn. The button records come from outside through
 * set_main_screen_controls and have to be in place before draw_main_screen walks them. Drawing
 * goes from the back forward: bars and panels, then boxes, then captions, then the pressed squares
 * and readouts. The status bar's two history fields can also be redrawn alone later. Captions are
 * kept as UTF-8 and pass through cp437 where this code places them itself.
 */
#include "ui/main_screen.h"

#include <span>
#include <string>
#include <string_view>

#include "core/editor_state.h"
#include "platform/cp437.h"
#include "platform/graphics.h"
#include "platform/pointer.h"
#include "ui/main_screen_layout.h"
#include "ui/readouts.h"
#include "ui/two_languages.h"
#include "ui/widgets.h"

namespace {

// A view of the caller's table, not a copy: the records must outlive every later draw. While it is
// empty the button loops do nothing.
std::span<const ControlFace> controls;

// These squares have no caption index, so their arrows come from fixed_texts instead of
// draw_square_caption.
constexpr ScreenRect panel_squares[] = {
    mark1_left_square, mark1_right_square, mark2_left_square,
    mark2_right_square, seconds_up_square, seconds_down_square,
};

struct Panel {
    ScreenRect box;
    // Entries from edge_count on are unused; drawing one would put a dot at (0, 0).
    ScreenRect sunken_edges[3];
    int edge_count = 0;
};

// The left edge of a mark panel has a step: it runs down to y 314 at x 481, then continues at x
// 496, just right of the arrow square that fills x 480 to 495.
constexpr Panel panels[] = {
    {mark1_panel, {{481, 301, 559, 301}, {481, 301, 481, 314}, {496, 315, 496, 329}}, 3},
    {mark2_panel, {{561, 301, 639, 301}, {561, 301, 561, 314}, {576, 315, 576, 329}}, 3},
    {length_panel, {{481, 331, 481, 359}, {481, 331, 624, 331}, {}}, 2},
    {rate_panel, {{481, 391, 481, 419}, {481, 391, 584, 391}, {}}, 2},
};

struct FixedText {
    int y = 0;
    TwoLanguageText text;
};

constexpr FixedText status_text{288, {"File:               Tonspindel", "File:               Tonspindel", 10, 10}};

struct HistoryField {
    ScreenRect box;
    TwoLanguageText caption;  // centred on the field
};
constexpr HistoryField undo{undo_field, {"Undo", "Zurück"}};
constexpr HistoryField redo{redo_field, {"Redo", "Vor"}};

// The single letters at x 617 are stacked 11 pixels apart and read downwards: SETUP from y 365,
// then EXIT or ENDE from y 431. They label the buttons whose records have no caption of their own.
constexpr FixedText fixed_texts[] = {
    {305, {"Mark 1    Mark 2", "Marke 1   Marke 2", 497, 493}},
    // Its arrows fall on the four mark squares; the numbers lie under the readout bars.
    {319, {"←  000  → ←  639  →", "←  000  → ←  639  →", 485, 485}},
    {335, {"Datalength    ↑", "Datenlänge    ↑", 516, 516}},
    {348, {"↓", "↓", 628, 628}},
    {397, {"Sample Rate", "Sample Rate", 488, 488}},
    {365, {"S", "S", 617, 617}},
    {376, {"E", "E", 617, 617}},
    {387, {"T", "T", 617, 617}},
    {398, {"U", "U", 617, 617}},
    {409, {"P", "P", 617, 617}},
    {431, {"E", "E", 617, 617}},
    {442, {"X", "N", 617, 617}},
    {453, {"I", "D", 617, 617}},
    {464, {"T", "E", 617, 617}},
};

// Every column in square_columns begins at an odd index, so odd means the upper square: 31 gives
// the up arrow and 32 the down arrow, 51 gives + and 52 gives -. A column starting at an even
// index would get its symbols swapped.
std::string_view square_symbol(int index) {
    if (plus_minus_square(index)) return index % 2 == 1 ? "+" : "-";
    return index % 2 == 1 ? "↑" : "↓";
}

// The English first line alone decides; a record with a German caption only would count as having
// none.
bool has_caption(const ControlFace& record) { return !record.line1.english.empty(); }

// Toggles go to 0 and buffer numbers to 1. The null tests matter because a record may have
// neither, and writing through a null member pointer is undefined. The seconds switch belongs to
// no record and is reset by hand.
void reset_toggles_and_buffers() {
    for (const ControlFace& record : controls) {
        if (record.toggle.field != nullptr) editor.*record.toggle.field = 0;
        if (record.selector.field != nullptr) editor.*record.selector.field = 1;
    }
    editor.show_seconds = 0;
}

// Line 1 is white over a dark edge; line 2 takes the caption colour over a
// white edge, or white over a dark one. (x, y) is the box corner + 1.
void draw_caption_lines(int x, int y, int dx, int dy, const std::string& line1, const std::string& line2,
                        int colour) {
    hide_pointer();
    const int line2_shadow = colour == plain_caption ? 8 : 15;
    draw_shadow_text(x + dx - 1, y + dy - 1, line1, 8, 15);
    draw_shadow_text(x + dx - 1, y + dy + 12, line2, line2_shadow, colour);
    show_pointer();
}

void draw_control_caption(const ControlFace& record) {
    const std::string line2 = cp437(chosen_text(record.line2));
    const int colour = editor.plain_colours == 1 ? plain_caption : record.colour;
    // Two lines sit at offsets 6 and 19 from the top of the box; a lone line goes to 13, about
    // midway between them.
    draw_caption_lines(record.box.x1 + 1, record.box.y1 + 1, 6, line2.empty() ? 13 : 6,
                       cp437(chosen_text(record.line1)), line2, colour);
}

void draw_square_caption(int index) {
    const ScreenRect box = square_box(index);
    const std::string symbol = cp437(square_symbol(index));
    // The arrows start one pixel further right than + and -.
    const int dx = symbol == "+" || symbol == "-" ? 3 : 4;
    draw_caption_lines(box.x1 + 1, box.y1 + 1, dx, 4, symbol, "", plain_caption);
}

void draw_fixed_text(const FixedText& text) { draw_chosen_text(text.text, text.y, 8, 15); }

void draw_box(const ScreenRect& box) { draw_raised_box(box.x1, box.y1, box.x2, box.y2); }

// As the name field: a white outline, its fill, white text over a dark edge;
// greyed, the text is its dark edge alone.
void draw_history_field(const HistoryField& field, bool available) {
    set_colour(15);
    set_fill(11);
    outlined_bar(field.box.x1, field.box.y1, field.box.x2, field.box.y2);
    constexpr int glyph_width = 8;
    const std::string caption = cp437(chosen_text(field.caption));
    // The caption is measured after conversion, when a character is one byte: "Zurück" counts 6,
    // not its 7 UTF-8 bytes. In the Undo field the middle is (518 + 578 + 1) / 2 = 548, so it
    // starts at 548 - 24 = 524.
    const int x = (field.box.x1 + field.box.x2 + 1) / 2 - glyph_width * static_cast<int>(caption.size()) / 2;
    const int y = status_text.y;
    if (available) {
        draw_shadow_text(x, y, caption, 8, 15);
        return;
    }
    set_colour(8);
    draw_text(x, y, caption);
}

}  // namespace

void set_main_screen_controls(std::span<const ControlFace> records) { controls = records; }

// Sets the line style itself, as it can be called at any time after other drawing has changed it.
void draw_history_fields(bool undo_available, bool redo_available) {
    hide_pointer();
    set_line_style(LineStyle::solid);
    draw_history_field(undo, undo_available);
    draw_history_field(redo, redo_available);
    show_pointer();
}

void draw_main_screen() {
    graphics_mode();
    // Entry 3 fills the title part of the status bar, entry 11 the name part and the history
    // fields.
    set_palette_entry(3, 67);
    set_palette_entry(11, 42);
    screen_blank(1);

    set_line_style(LineStyle::solid);
    set_colour(1);
    draw_line(0, view_border_y, 639, view_border_y);
    set_colour(14);
    set_line_style(LineStyle::dotted);
    draw_line(0, wave_centre_y, 639, wave_centre_y);

    set_colour(15);
    set_line_style(LineStyle::solid);
    set_fill(11);
    outlined_bar(status_name_part.x1, status_name_part.y1, status_name_part.x2, status_name_part.y2);
    set_fill(3);
    outlined_bar(status_title_part.x1, status_title_part.y1, status_title_part.x2, status_title_part.y2);
    draw_fixed_text(status_text);
    // Has to follow the title bar, whose fill would cover both fields. They start greyed, so after
    // a redraw with steps to undo, draw_history_fields must be called again.
    draw_history_fields(false, false);

    // Puts the fields at the values that the pressed down squares show further on.
    reset_toggles_and_buffers();

    set_colour(0);
    set_fill(7);
    for (const Panel& panel : panels) outlined_bar(panel.box.x1, panel.box.y1, panel.box.x2, panel.box.y2);
    set_colour(8);
    for (const Panel& panel : panels) {
        for (int i = 0; i < panel.edge_count; ++i) {
            const ScreenRect& edge = panel.sunken_edges[i];
            draw_line(edge.x1, edge.y1, edge.x2, edge.y2);
        }
    }

    // The squares come after the buttons: the format squares lie over the
    // right end of File Load and File Save. Setup and Exit come last: their
    // left edges lie on the right edges of the squares beside them.
    for (const ControlFace& record : controls) {
        if (has_caption(record)) draw_box(record.box);
    }
    for (int index = first_square_index; index <= last_square_index; ++index) draw_box(square_box(index));
    for (const ScreenRect& box : panel_squares) draw_box(box);
    for (const ControlFace& record : controls) {
        if (!has_caption(record)) draw_box(record.box);
    }

    // Text follows all boxes, since a box drawn later would fill over it.
    for (const FixedText& text : fixed_texts) draw_fixed_text(text);
    for (const ControlFace& record : controls) {
        if (has_caption(record)) draw_control_caption(record);
    }
    for (int index = first_square_index; index <= last_square_index; ++index) draw_square_caption(index);

    // The down square of each toggle starts pressed.
    for (const ControlFace& record : controls) {
        if (record.toggle.field == nullptr) continue;
        // The down square is the index after the up square: a toggle at 31 presses 32, the box
        // from (105, 375) to (120, 390).
        const ScreenRect box = square_box(record.toggle.up_square_index + 1);
        press_button(box.x1, box.y1, box.x2, box.y2);
    }
    // No record holds this pair, so the loop above misses it; pressed down matches show_seconds =
    // 0.
    press_button(seconds_down_square.x1, seconds_down_square.y1, seconds_down_square.x2, seconds_down_square.y2);

    set_colour(2);
    set_line_style(LineStyle::thick);
    draw_line(0, mark_bar_y, 639, mark_bar_y);

    format_length_text(editor.sample_count);
    format_mark_texts();
    draw_length_readout();
    draw_mark1_readout();
    draw_mark2_readout();
    // Ends the thick style of the mark bar, which would otherwise carry over into whatever is
    // drawn next.
    set_line_style(LineStyle::solid);

    screen_blank(0);
    show_pointer();
}
