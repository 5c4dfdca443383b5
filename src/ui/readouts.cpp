/*
 * Turns values of the editor state into text and draws them in fixed fields of the main screen.
 * Length and marks take two steps: a format call stores the text in the state, and a draw call
 * shows whatever text is stored, so format first when a value has changed. The rate and the file
 * name are read at the moment they are drawn.
 */
#include "ui/readouts.h"

#include <cstdio>
#include <string>

#include "core/editor_state.h"
#include "platform/graphics.h"
#include "platform/pointer.h"
#include "ui/file_names.h"
#include "ui/main_screen_layout.h"
#include "ui/widgets.h"

namespace {

// Filling the bar first wipes the old text, so a shorter one leaves nothing of it behind.
void draw_field(const ReadoutField& field, int fill, std::string_view cp437_text, int c1, int c2) {
    hide_pointer();
    set_fill(fill);
    fill_bar(field.bar.x1, field.bar.y1, field.bar.x2, field.bar.y2);
    draw_shadow_text(field.text.x, field.text.y, cp437_text, c1, c2);
    show_pointer();
}

std::string format_number(const char* format, int value) {
    char text[16] = {};
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

// At 11025 Hz a length of 22050 gives "00002.000 Sec.", or "00022050 Byte" when seconds are off.
void format_length_text(uint32_t length) {
    char text[32] = {};
    if (editor.show_seconds == 1) {
        const float rate_hz = static_cast<float>(editor.sample_rate);
        const float seconds = static_cast<float>(length) / rate_hz;
        std::snprintf(text, sizeof text, "%09.3f Sec.", static_cast<double>(seconds));
    } else {
        std::snprintf(text, sizeof text, "%08ld Byte", static_cast<long>(length));
    }
    editor.length_text = text;
}

void format_mark_texts() {
    editor.mark1_text = format_number("%03d", editor.mark1_x);
    editor.mark2_text = format_number("%03d", editor.mark2_x);
}

void draw_length_readout() { draw_field(length_field, 7, editor.length_text, 15, 0); }

void draw_mark1_readout() { draw_field(mark1_field, 7, editor.mark1_text, 15, 0); }

void draw_mark2_readout() { draw_field(mark2_field, 7, editor.mark2_text, 15, 0); }

void draw_rate_readout() {
    char text[32] = {};
    std::snprintf(text, sizeof text, "%5d Hz", static_cast<int>(editor.sample_rate));
    draw_field(rate_field, 7, text, 15, 0);
}

void draw_rate_readouts() {
    draw_rate_readout();
    // Seconds depend on the rate and a byte count does not: 22050 bytes are 2.000 seconds at 11025
    // Hz but 2.756 at 8000 Hz.
    if (editor.show_seconds == 1) {
        format_length_text(editor.marked_length);
        draw_length_readout();
    }
}

void draw_name_field() {
    // Names are kept whole; as many glyphs as fit the field are drawn, the
    // shadow copy one pixel right of the last one included, an asterisk for
    // unsaved changes among them.
    constexpr std::size_t glyph_width = 8;
    // From text.x to x2 there is one pixel more than the difference, and the shadow takes it: a
    // difference of 96 gives exactly 12 glyphs.
    constexpr std::size_t fitting =
        static_cast<std::size_t>(name_field.bar.x2 - name_field.text.x) / glyph_width;
    const bool changed = editor.work_area_changed;
    const std::string shown = clipped_name(editor.file_name, changed ? fitting - 1 : fitting) + (changed ? "*" : "");
    draw_field(name_field, 11, shown, 8, 15);
}
