/*
 * Turns message and progress codes into text and shows them, either in a box that waits for its
 * button or in a strip that stays up while work runs. Both kinds of text are found by a search
 * through a table of UTF-8 strings and converted with cp437 for the screen. The box takes its code
 * from editor.message_code, keeps the pixels beneath it, and on leaving puts them back and clears
 * the code. The strip comes in two calls: show_progress hides the pointer and clear_progress
 * brings it back, so the two must be paired.
 */
#include "ui/message_box.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "core/editor_state.h"
#include "platform/cp437.h"
#include "platform/graphics.h"
#include "platform/pointer.h"
#include "platform/quit.h"
#include "platform/window.h"
#include "ui/main_screen_layout.h"
#include "ui/two_languages.h"
#include "ui/widgets.h"

namespace {

struct MessageText {
    int code = 0;
    TwoLanguageText text;
};

// The x of each text is where it has always stood, not always exactly centred.
constexpr MessageText message_texts[] = {
    {message_missing_buffer, {"Buffer not available !", "Puffer nicht vorhanden !", 232, 224}},
    {message_disk_full, {"Not enough Memory on HD !", "Plattenspeicher zu klein !", 216, 216}},
    {message_packed_file, {"Do not load packed Files !", "Keine gepackten Files laden!", 216, 208}},
    {message_not_voice_file, {"File is not org. Voc File !", "Achtung kein org. Voc File !", 208, 208}},
    {message_too_long, {"Sample would be too long !", "Sample würde zu lang !", 216, 232}},
    {message_packing_impossible, {"Packen not more possible !", "Packen nicht mehr möglich !", 216, 216}},
    {message_save_failed, {"File could not be saved !", "File nicht gespeichert !", 220, 224}},
    {message_work_files, {"Cannot write the work files !", "Arbeitsdateien unschreibbar !", 204, 204}},
    {message_unreadable, {"File could not be read !", "File nicht lesbar !", 224, 244}},
    {message_work_files_unreadable, {"Cannot read the work files !", "Arbeitsdateien unlesbar !", 208, 220}},
    {message_undecodable, {"File cannot be decoded !", "File nicht dekodierbar !", 224, 224}},
    {message_no_capture_device, {"No capture device found !", "Kein Aufnahmegerät da !", 220, 228}},
    {message_file_missing, {"File not found !", "File nicht gefunden !", 256, 236}},
};

constexpr int message_text_y = 113;

// Null for a code without a row, message_none among them, so callers have to test the result. A
// found row lies in the constant table and stays valid for the whole run.
const MessageText* find_message(int code) {
    for (const MessageText& text : message_texts) {
        if (text.code == code) return &text;
    }
    return nullptr;
}

// The value a progress text's placeholder takes.
enum class Placeholder { none, read_buffer, overwrite_buffer, save_buffer, insert_buffer, append_buffer,
                         mix_buffer, file_name };

// The format is German alone; progress_text replaces it in English. Placeholder and format must
// agree: a row with %s has to be marked file_name, because the other kinds pass an int to
// snprintf.
struct ProgressText {
    int code = 0;
    const char* format = "";
    Placeholder placeholder = Placeholder::none;
};

constexpr ProgressText progress_texts[] = {
    {progress_read_in, "Daten werden in Puffer %03d eingelesen.", Placeholder::read_buffer},
    {progress_paste, "Daten werden mit Puffer %03d überschrieben.", Placeholder::overwrite_buffer},
    {progress_save_buffer, "Speichere Puffer mit Namen: PUFF_%03d.VOC", Placeholder::save_buffer},
    {progress_hall, "Bitte warten... ( Make Hall )", Placeholder::none},
    {progress_echo, "Bitte warten... ( Make Echo )", Placeholder::none},
    {progress_room, "Bitte warten... ( Make Raumklang )", Placeholder::none},
    {progress_silence, "Ausschnitt wird geglättet.", Placeholder::none},
    {progress_delete, "Ausschnitt wird entfernt.", Placeholder::none},
    {progress_volume_up, "Daten werden lauter gemacht.", Placeholder::none},
    {progress_volume_down, "Daten werden leiser gemacht.", Placeholder::none},
    {progress_fade_in, "Daten werden eingeblendet.", Placeholder::none},
    {progress_fade_out, "Daten werden ausgeblendet.", Placeholder::none},
    {progress_speed_down, "Daten werden langsamer gemacht.", Placeholder::none},
    {progress_speed_up, "Daten werden schneller gemacht.", Placeholder::none},
    {progress_reverse, "Bitte warten... drehe Daten ( Rückwärts )", Placeholder::none},
    {progress_noise_filter, "Daten werden gefiltert.", Placeholder::none},
    {progress_pack, "Daten werden gepackt.", Placeholder::none},
    {progress_insert, "Puffer %03d wird eingefügt.", Placeholder::insert_buffer},
    {progress_merge, "Puffer %03d wird angefügt.", Placeholder::append_buffer},
    {progress_mix, "Daten werden mit Puffer %03d gemixt.", Placeholder::mix_buffer},
    {progress_save_file, "File: %s wird gespeichert.", Placeholder::file_name},
    {progress_preparing_play, "Daten werden zum Hören vorbereitet.", Placeholder::none},
    {progress_loading, "File: %s wird geladen.", Placeholder::file_name},
    {progress_converting, "File: %s wird umgewandelt.", Placeholder::file_name},
};

// Reads the buffer number at the moment the text is made, so the editor field must be set before
// the progress is shown. The kinds without a number give 0. There is no default case, which lets a
// compiler warn when a new kind is left out.
int placeholder_number(Placeholder placeholder) {
    switch (placeholder) {
        case Placeholder::read_buffer: return editor.read_buffer;
        case Placeholder::overwrite_buffer: return editor.overwrite_buffer;
        case Placeholder::save_buffer: return editor.save_buffer;
        case Placeholder::insert_buffer: return editor.insert_buffer;
        case Placeholder::append_buffer: return editor.append_buffer;
        case Placeholder::mix_buffer: return editor.mix_buffer;
        case Placeholder::none:
        case Placeholder::file_name: break;
    }
    return 0;
}

// The formats are fixed literals of this table, each with at most the one
// placeholder its row names.
std::string format_progress(const ProgressText& text) {
    // Room for the format, the name and 16 spare. "File: %s wird geladen." has 22 characters; with
    // an 8-character name that makes 46, where 29 are needed with the terminator. A number
    // replaces the 4 characters of %03d by at most 11, which the spare covers too.
    std::vector<char> formatted(std::string_view(text.format).size() + editor.file_name.size() + 16, '\0');
    if (text.placeholder == Placeholder::file_name) {
        std::snprintf(formatted.data(), formatted.size(), text.format, editor.file_name.c_str());
    } else {
        // Rows without a placeholder come here as well; the surplus 0 is ignored by snprintf.
        std::snprintf(formatted.data(), formatted.size(), text.format, placeholder_number(text.placeholder));
    }
    // Built from a char pointer, the string ends at the first null and leaves out the unused rest
    // of the vector.
    return formatted.data();
}

// The x values centre each label on 320, the middle of the button: with 8-pixel glyphs OK covers
// 16 pixels from 312, WEITER 48 from 296.
constexpr TwoLanguageText button_label{"OK", "WEITER", 312, 296};
constexpr int button_label_y = 130;

constexpr ScreenRect message_frame{200, 107, 440, 147};
constexpr ScreenRect message_button{290, 126, 350, 142};

// Paints frame, raised button, message and label, in that order because the later parts lie on the
// fills of the earlier ones. It neither hides the pointer nor saves the background;
// show_message_box does both.
void draw_message_box(int code) {
    set_line_style(LineStyle::solid);
    draw_shadowed_panel(message_frame.x1, message_frame.y1, message_frame.x2, message_frame.y2, 3);
    set_colour(0);
    set_fill(7);
    outlined_bar(message_button.x1, message_button.y1, message_button.x2, message_button.y2);
    // Two white lines along the top and left and one dark line along the bottom and right make the
    // button look raised.
    set_colour(15);
    draw_line(291, 127, 349, 127);
    draw_line(292, 128, 348, 128);
    draw_line(291, 127, 291, 141);
    draw_line(292, 128, 292, 140);
    set_colour(8);
    draw_line(292, 141, 349, 141);
    draw_line(349, 141, 349, 128);
    // A code without a row leaves the box blank above the button, which can still be clicked.
    if (const MessageText* message = find_message(code)) draw_chosen_text(message->text, message_text_y, 8, 15);
    draw_chosen_text(button_label, button_label_y, 8, 15);
}

// Repaints the inside of the button within its black outline: the white edges turn dark and the
// label moves one pixel right and down, OK from (312, 130) to (313, 131). Nothing draws the raised
// look again, since the box is removed right after the release.
void draw_message_button_pressed() {
    set_fill(7);
    fill_bar(292, 128, 349, 141);
    set_colour(8);
    draw_line(291, 127, 349, 127);
    draw_line(291, 127, 291, 141);
    draw_shadow_text(chosen_x(button_label) + 1, button_label_y + 1, cp437(chosen_text(button_label)), 8, 15);
}

// The comparison is exact, so the left button held together with another one does not count. The
// outline belongs to the button, as both corners are inclusive.
bool on_message_button(const PointerPoll& poll) {
    return poll.buttons == left_button && poll.x >= message_button.x1 && poll.x <= message_button.x2 &&
           poll.y >= message_button.y1 && poll.y <= message_button.y2;
}

}  // namespace

// For the screen: in the language the editor is set to, converted to cp437, and empty for an
// unknown code.
std::string message_text(int code) {
    const MessageText* text = find_message(code);
    if (text == nullptr) return {};
    return cp437(chosen_text(text->text));
}

// Unconverted, and in the language the caller names, whatever the editor is set to. The view
// points into the constant table and so remains valid; it is empty for an unknown code.
std::string_view message_text_utf8(int code, bool english) {
    const MessageText* text = find_message(code);
    if (text == nullptr) return {};
    return english ? text->text.english : text->text.german;
}

std::string progress_text(int code) {
    for (const ProgressText& text : progress_texts) {
        if (text.code != code) continue;
        // Tested after the code has matched, so an unknown code gives an empty text in either
        // language. English has this one text for all known codes and shows no file name or buffer
        // number.
        if (editor.english == 1) return cp437("Please Wait...");
        return cp437(format_progress(text));
    }
    return {};
}

// Blocks until the button is clicked or a window close is held. It does not test for message_none,
// so a call without a pending message still shows a box, with the button alone.
void show_message_box() {
    const SavedRect under = save_rect(message_frame.x1, message_frame.y1, message_frame.x2, message_frame.y2);
    hide_pointer();
    draw_message_box(editor.message_code);
    show_pointer();

    // A window close held for a question takes the box away as its button
    // does, so that the question comes.
    PointerPoll poll = poll_pointer();
    while (!on_message_button(poll) && !window_close_held()) poll = poll_pointer();
    // Skipped when the held window close ended the loop: there is no press to show and no release
    // to wait for.
    if (on_message_button(poll)) {
        hide_pointer();
        draw_message_button_pressed();
        show_pointer();
        // Waits until no button at all is down; otherwise the same press could be taken as a click
        // on the screen under the box.
        while (poll_pointer().buttons != 0) {
        }
    }

    hide_pointer();
    restore_rect(message_frame.x1, message_frame.y1, under);
    // The code has been read for the last time, and clearing it marks the message as shown.
    editor.message_code = message_none;
    show_pointer();
}

// Returns with the pointer still hidden, and it stays so until clear_progress. A code without a
// row gives an empty bar.
void show_progress(MessageCode code) {
    hide_pointer();
    set_colour(15);
    set_fill(3);
    outlined_bar(progress_frame.x1, progress_frame.y1, progress_frame.x2, progress_frame.y2);
    // Centred on x 320 because the length varies with file name and number. The setting outlasts
    // the call, so it goes back to left at once: other texts here are placed by their left edge.
    set_text_justify(Justify::centre);
    draw_shadow_text(320, 272, progress_text(code), 8, 15);
    set_text_justify(Justify::left);
    // Brings the text to the screen before the caller starts its work.
    present_frame_now();
}

// The strip is one pixel wider than the frame on both sides, 0 to 639 against 1 to 638, so the
// white outline is erased along with the text.
void clear_progress() {
    set_fill(0);
    fill_bar(progress_strip.x1, progress_strip.y1, progress_strip.x2, progress_strip.y2);
    show_pointer();
}
