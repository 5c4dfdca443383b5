#include "ui/main_screen.h"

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

// The colour of a button's second caption line: its group's.
enum CaptionColour { plain_caption = 15, effect_caption = 1, buffer_caption = 4, file_caption = 6 };

struct ButtonCaption {
    int index = 0;
    ScreenRect box;
    CaptionColour colour = plain_caption;
    TwoLanguageText line1;  // both lines placed inside the box
    TwoLanguageText line2;
};

// The buffer numbers start at 1, so the captions carry "001".
constexpr ButtonCaption button_captions[] = {
    {1, show_full_box, plain_caption, {"   Show", "  Anzeige"}, {"   Full", "   Alles"}},
    {2, show_part_box, plain_caption, {"   Show", "  Anzeige"}, {"   Part", " Ausschnitt"}},
    {3, soundless_box, plain_caption, {"   Part", " Ausschnitt"}, {" Soundless", "  Glätten"}},
    {4, delete_box, plain_caption, {"   Part", " Ausschnitt"}, {"  Delete", " Entfernen"}},
    {5, speed_down_box, plain_caption, {"   Part", " Ausschnitt"}, {" Speed Down", " Langsamer"}},
    {6, speed_up_box, plain_caption, {"   Part", " Ausschnitt"}, {" Speed Up", " Schneller"}},
    {7, pack_box, plain_caption, {" File Packen", " File Packen"}, {"", ""}},
    {8, hall_box, effect_caption, {"   Hall", "   Hall"}, {"   Part", " Ausschnitt"}},
    {9, echo_box, effect_caption, {"   Echo", "   Echo"}, {"   Part", " Ausschnitt"}},
    {10, room_box, effect_caption, {" Roomsound", " Raumklang"}, {"   Part", " Ausschnitt"}},
    {11, play_box, effect_caption, {"   Play", "   Hören"}, {"   Part", " Ausschnitt"}},
    {12, volume_up_box, effect_caption, {" Volume Up", "   Lauter"}, {"   Part", " Ausschnitt"}},
    {13, volume_down_box, effect_caption, {"Volume Down", "   Leiser"}, {"   Part", " Ausschnitt"}},
    {14, fade_in_box, effect_caption, {"  Fade In", " Einblenden"}, {"   Part", " Ausschnitt"}},
    {15, fade_out_box, effect_caption, {"  Fade Out", " Ausblenden"}, {"   Part", " Ausschnitt"}},
    {16, reverse_box, effect_caption, {" Backwards", " Rückwärts"}, {"   Part", " Ausschnitt"}},
    {17, filter_box, effect_caption, {" Low Filter", "Rauschfilter"}, {"   Part", " Ausschnitt"}},
    {18, read_in_box, buffer_caption, {"  Read In", "  Einlesen"}, {" Buffer 001", " Puffer 001"}},
    {19, play_buffer_box, buffer_caption, {"   Play", "   Hören"}, {" Buffer 001", " Puffer 001"}},
    {20, record_box, buffer_caption, {"Record Voice", "Record Voice"}, {" Buffer 001", " Puffer 001"}},
    {21, save_buffer_box, buffer_caption, {"   Save", " Speichern"}, {" Buffer 001", " Puffer 001"}},
    {22, insert_box, buffer_caption, {"   Insert", "  Einfügen"}, {" Buffer 001", " Puffer 001"}},
    {23, paste_box, buffer_caption, {"   Paste", "Übersch. mit"}, {" Buffer 001", " Puffer 001"}},
    {24, merge_box, buffer_caption, {"   Merge", "  Anfügen"}, {" Buffer 001", " Puffer 001"}},
    {25, mix_box, buffer_caption, {"From M.1 Mix", "Ab Mark1 Mix"}, {" Buffer 001", " Puffer 001"}},
    {27, load_box, file_caption, {" File Load", " File Laden"}, {"   PC.VOC", "   PC.VOC"}},
    {28, save_box, file_caption, {" File Save", " Speichern"}, {"   PC.VOC", "   PC.VOC"}},
};

constexpr ScreenRect panel_squares[] = {
    mark1_left_square, mark1_right_square, mark2_left_square,
    mark2_right_square, seconds_up_square, seconds_down_square,
};

struct Panel {
    ScreenRect box;
    ScreenRect sunken_edges[3];
    int edge_count = 0;
};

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

const ButtonCaption* find_button_caption(int index) {
    for (const ButtonCaption& caption : button_captions) {
        if (caption.index == index) return &caption;
    }
    return nullptr;
}

int caption_colour(const ButtonCaption* caption) {
    if (editor.plain_colours == 1 || caption == nullptr) return plain_caption;
    return caption->colour;
}

std::string_view square_symbol(int index) {
    if (index >= 51 && index <= 68) return index % 2 == 1 ? "+" : "-";
    return index % 2 == 1 ? "↑" : "↓";
}

void reset_toggles_and_buffers() {
    for (uint8_t* toggle :
         {&editor.play_whole, &editor.room_whole, &editor.echo_whole, &editor.hall_whole, &editor.volume_up_whole,
          &editor.volume_down_whole, &editor.fade_in_whole, &editor.fade_out_whole, &editor.filter_whole,
          &editor.load_format, &editor.save_format, &editor.reverse_whole, &editor.show_seconds}) {
        *toggle = 0;
    }
    for (int16_t* number : {&editor.read_buffer, &editor.insert_buffer, &editor.overwrite_buffer,
                            &editor.play_buffer, &editor.save_buffer, &editor.mix_buffer, &editor.append_buffer,
                            &editor.record_buffer}) {
        *number = 1;
    }
}

void draw_fixed_text(const FixedText& text) { draw_chosen_text(text.text, text.y, 8, 15); }

void draw_box(const ScreenRect& box) { draw_raised_box(box.x1, box.y1, box.x2, box.y2); }

}  // namespace

void draw_caption(int x, int y, int index) {
    hide_pointer();
    int dx = 6;
    int dy = 6;
    std::string line1;
    std::string line2;
    if (index >= first_square_index && index <= last_square_index) {
        dx = 4;
        dy = 4;
        line1 = cp437(square_symbol(index));
        if (line1 == "+" || line1 == "-") dx -= 1;
    } else if (const ButtonCaption* caption = find_button_caption(index)) {
        line1 = cp437(chosen_text(caption->line1));
        line2 = cp437(chosen_text(caption->line2));
        if (index == 7) dy += 7;
    }
    const int colour = caption_colour(find_button_caption(index));
    const int line2_shadow = colour == plain_caption ? 8 : 15;
    // Line 1 is white over a dark edge; line 2 takes the caption colour over
    // a white edge, or white over a dark one.
    draw_shadow_text(x + dx - 1, y + dy - 1, line1, 8, 15);
    draw_shadow_text(x + dx - 1, y + dy + 12, line2, line2_shadow, colour);
    show_pointer();
}

void draw_main_screen() {
    graphics_mode();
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
    // right end of File Load and File Save.
    for (const ButtonCaption& caption : button_captions) draw_box(caption.box);
    for (int index = first_square_index; index <= last_square_index; ++index) draw_box(square_box(index));
    for (const ScreenRect& box : panel_squares) draw_box(box);
    draw_box(setup_box);
    draw_box(exit_box);

    for (const FixedText& text : fixed_texts) draw_fixed_text(text);
    for (const ButtonCaption& caption : button_captions) {
        draw_caption(caption.box.x1 + 1, caption.box.y1 + 1, caption.index);
    }
    for (int index = first_square_index; index <= last_square_index; ++index) {
        const ScreenRect box = square_box(index);
        draw_caption(box.x1 + 1, box.y1 + 1, index);
    }

    for (int index : initially_pressed_squares) {
        const ScreenRect box = square_box(index);
        press_button(box.x1, box.y1, box.x2, box.y2);
    }
    press_button(seconds_down_square.x1, seconds_down_square.y1, seconds_down_square.x2, seconds_down_square.y2);

    set_colour(2);
    set_line_style(LineStyle::thick);
    draw_line(0, mark_bar_y, 639, mark_bar_y);

    format_length_text(editor.sample_count);
    format_mark_texts();
    draw_length_readout();
    draw_mark1_readout();
    draw_mark2_readout();
    set_line_style(LineStyle::solid);

    screen_blank(0);
    show_pointer();
}
