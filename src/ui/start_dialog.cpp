/*
 * Shows the opening screen, where the user picks a language and then the I/O address of the sound
 * card. Drawing starts in German, and a click on a language button redraws only the prompt, since
 * the other texts are the same in both. A click on an address button ends the dialog and sets
 * editor.io_base. The picture is not taken off the screen, and the pointer is left hidden for the
 * caller.
 */
#include "ui/start_dialog.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "core/editor_state.h"
#include "core/screen_rect.h"
#include "platform/cp437.h"
#include "platform/edition.h"
#include "platform/graphics.h"
#include "platform/pointer.h"
#include "ui/two_languages.h"
#include "ui/widgets.h"

namespace {

constexpr ScreenRect german_button{240, 280, 320, 300};
constexpr ScreenRect english_button{320, 280, 400, 300};

struct AddressButton {
    ScreenRect box;
    std::string_view label;
    int label_x = 0;
};

constexpr int address_label_y = 357;
constexpr uint16_t first_address = 0x210;
constexpr uint16_t address_step = 0x10;

// The order matters: the address is worked out from the index and not read from the label, so
// entry i must be labelled 210 plus i times 10, in hexadecimal.
constexpr std::array<AddressButton, 6> address_buttons{{
    {{120, 350, 160, 370}, "210", 129},
    {{190, 350, 230, 370}, "220", 199},
    {{260, 350, 300, 370}, "230", 269},
    {{340, 350, 380, 370}, "240", 349},
    {{410, 350, 450, 370}, "250", 419},
    {{480, 350, 520, 370}, "260", 489},
}};

constexpr std::array<int, 5> credit_y{130, 165, 185, 205, 225};

void draw_prompt() {
    draw_chosen_text({"Select Sound Blaster I/O Address", "Bitte die I/O Adresse des Soundblasters auswählen.", 195,
                      122},
                     310, 8, 15);
    draw_chosen_text({"Norm 220", "Normal 220", 291, 278}, 330, 8, 15);
}

// Takes 1 for English and 0 for German. The language has to be stored before draw_prompt, which
// picks its text by it.
void switch_language(uint8_t english) {
    hide_pointer();
    press_button(english == 1 ? english_button : german_button);
    release_button(english == 1 ? german_button : english_button);
    editor.english = english;
    set_fill(7);
    // Clears both prompt lines, at y 310 and 330, in the panel's colour; it starts just below the
    // language buttons and ends above the address buttons.
    fill_bar(110, 301, 520, 340);
    draw_prompt();
    show_pointer();
}

void draw_dialog() {
    draw_shadowed_panel(100, 120, 540, 380, 7);

    draw_raised_box(german_button);
    draw_shadow_text(252, 287, cp437("Deutsch"), 8, 15);
    draw_raised_box(english_button);
    draw_shadow_text(328, 287, cp437("Englisch"), 8, 15);
    press_button(german_button);
    // Matches the German button pressed above and must precede draw_prompt.
    editor.english = 0;
    for (const AddressButton& button : address_buttons) draw_raised_box(button.box);

    set_text_size(3);
    draw_shadow_text(119, 89, cp437("Tonspindel"), 15, 1);
    // Back to normal size, or the credits, prompt and labels would be drawn as large as the title.
    set_text_size(1);
    const std::array<std::string_view, 5> credit_lines{
        "Tonspindel",
        "Editor for 8-bit sound samples in voice files",
        "Creative Voice File (.voc), mono",
        edition_line(),
        "Mouse driven: left and right button",
    };
    // Each line takes its height from credit_y, so the two arrays must keep the same length.
    for (std::size_t line = 0; line < credit_lines.size(); ++line) {
        draw_shadow_text(110, credit_y[line], cp437(credit_lines[line]), 15, 0);
    }
    draw_prompt();
    for (const AddressButton& button : address_buttons) {
        draw_shadow_text(button.label_x, address_label_y, cp437(button.label), 8, 15);
    }
}

}  // namespace

void run_start_dialog() {
    // The screen stays blanked until the whole dialog has been drawn.
    screen_blank(1);
    if (editor.plain_colours == 1) editor.plain_colours = 2;
    set_text_justify(Justify::left);
    set_line_style(LineStyle::solid);
    draw_dialog();
    screen_blank(0);
    show_pointer();

    // The array's size, one past the last index, stands for no choice yet.
    std::size_t chosen = address_buttons.size();
    PointerPoll poll;
    while (chosen == address_buttons.size()) {
        poll = poll_pointer();
        if (poll.buttons != left_button) continue;
        for (std::size_t i = 0; i < address_buttons.size(); ++i) {
            if (strictly_inside(address_buttons[i].box, poll.x, poll.y)) chosen = i;
        }
        if (chosen < address_buttons.size()) break;
        // The test of the current language makes a held button switch once and not again on every
        // poll.
        if (strictly_inside(german_button, poll.x, poll.y) && editor.english == 1) switch_language(0);
        if (strictly_inside(english_button, poll.x, poll.y) && editor.english == 0) switch_language(1);
    }

    // The second button has index 1 and gives 0x210 + 0x10 = 0x220.
    editor.io_base = static_cast<uint16_t>(first_address + address_step * chosen);
    press_button(address_buttons[chosen].box);
    while (poll.buttons != 0) poll = poll_pointer();
    hide_pointer();
    if (editor.plain_colours == 2) editor.plain_colours = 1;
}
