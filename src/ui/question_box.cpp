#include "ui/question_box.h"

#include <algorithm>
#include <string_view>

#include "platform/cp437.h"
#include "platform/graphics.h"
#include "platform/pointer.h"
#include "ui/two_languages.h"
#include "ui/widgets.h"

namespace {

constexpr int most_buttons = 3;
constexpr int most_keys = 3;

// A label is centred on its button, so its x's are not used.
struct QuestionButton {
    TwoLanguageText label;
    Key keys[most_keys] = {};
};

// The buttons in the order of their answers, left to right.
struct Question {
    TwoLanguageText text;
    int button_count = 0;
    QuestionButton buttons[most_buttons];
};

constexpr Question save_question{{"Save changes?", "Änderungen speichern?"},
                                 3,
                                 {{{"Save", "Speichern"}, {Key::return_key}},
                                  {{"Don't save", "Verwerfen"}, {Key::n}},
                                  {{"Cancel", "Abbrechen"}, {Key::escape}}}};

constexpr Question recover_question{{"Recover last session?", "Letzte Sitzung wiederherstellen?"},
                                    2,
                                    {{{"Yes", "Ja"}, {Key::return_key, Key::y, Key::j}},
                                     {{"No", "Nein"}, {Key::escape, Key::n}}}};

// Rows as the message box has them: its text, its button and the label on it.
constexpr int text_y = 113;
constexpr int button_top = 126;
constexpr int button_bottom = 142;
constexpr int label_y = 130;

constexpr int glyph_width = 8;
constexpr int centre_x = (question_frame.x1 + question_frame.x2) / 2;
// The message box's button, wide enough for "WEITER", is the narrowest; a
// longer label keeps the same margins, its shadow included.
constexpr int narrowest_button = 60;
constexpr int label_margins = 12;
constexpr int button_gap = 12;

// Every character of a text is one glyph of code page 437.
constexpr int glyph_count(std::string_view utf8) {
    int count = 0;
    for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

// All buttons of a question have the width of its longest label in either
// language, so that both languages have the same boxes.
constexpr int button_width(const Question& question) {
    int longest = 0;
    for (int i = 0; i < question.button_count; ++i) {
        const TwoLanguageText& label = question.buttons[i].label;
        longest = std::max({longest, glyph_count(label.english), glyph_count(label.german)});
    }
    return std::max(narrowest_button, glyph_width * longest + label_margins);
}

constexpr ScreenRect button_box(const Question& question, int index) {
    const int width = button_width(question);
    const int span = question.button_count * (width + 1) + (question.button_count - 1) * button_gap;
    const int x1 = centre_x - span / 2 + index * (width + 1 + button_gap);
    return {x1, button_top, x1 + width, button_bottom};
}

constexpr bool fits_the_frame(const Question& question) {
    const int text_width = glyph_width * std::max(glyph_count(question.text.english),
                                                  glyph_count(question.text.german));
    const bool text_fits = centre_x - text_width / 2 > question_frame.x1 &&
                           centre_x + text_width / 2 < question_frame.x2;
    return text_fits && button_box(question, 0).x1 > question_frame.x1 &&
           button_box(question, question.button_count - 1).x2 < question_frame.x2;
}
static_assert(fits_the_frame(save_question) && fits_the_frame(recover_question));

void draw_centred_on(int x, int y, const TwoLanguageText& text) {
    const std::string_view chosen = chosen_text(text);
    draw_shadow_text(x - glyph_width * glyph_count(chosen) / 2, y, cp437(chosen), 8, 15);
}

void draw_question(const Question& question) {
    set_line_style(LineStyle::solid);
    set_text_justify(Justify::left);
    set_text_size(1);
    draw_shadowed_panel(question_frame.x1, question_frame.y1, question_frame.x2, question_frame.y2, 3);
    draw_centred_on(centre_x, text_y, question.text);
    for (int i = 0; i < question.button_count; ++i) {
        const ScreenRect box = button_box(question, i);
        draw_raised_box(box);
        draw_centred_on((box.x1 + box.x2 + 1) / 2, label_y, question.buttons[i].label);
    }
}

bool answers(const QuestionButton& button, Key key) {
    return key != Key::none && std::find(std::begin(button.keys), std::end(button.keys), key) != std::end(button.keys);
}

// Edges included, as on the message box's button.
bool on_button(const ScreenRect& box, const PointerPoll& poll) {
    return poll.buttons == left_button && poll.x >= box.x1 && poll.x <= box.x2 && poll.y >= box.y1 &&
           poll.y <= box.y2;
}

// A key answers at once; a click on a button shows it pressed until every
// mouse button is up. Anything else is ignored.
int wait_for_answer(const Question& question) {
    for (;;) {
        const PointerPoll poll = poll_pointer();
        for (int i = 0; i < question.button_count; ++i) {
            if (answers(question.buttons[i], poll.key)) return i;
        }
        for (int i = 0; i < question.button_count; ++i) {
            const ScreenRect box = button_box(question, i);
            if (!on_button(box, poll)) continue;
            press_button(box);
            while (poll_pointer().buttons != 0) {
            }
            return i;
        }
    }
}

int ask(const Question& question) {
    const SavedRect under = save_rect(question_frame.x1, question_frame.y1, question_frame.x2, question_frame.y2);
    hide_pointer();
    draw_question(question);
    show_pointer();
    const int answer = wait_for_answer(question);
    hide_pointer();
    restore_rect(question_frame.x1, question_frame.y1, under);
    show_pointer();
    return answer;
}

}  // namespace

SaveAnswer ask_save_changes() { return static_cast<SaveAnswer>(ask(save_question)); }

bool ask_recover_session() { return ask(recover_question) == 0; }

ScreenRect save_question_button(SaveAnswer answer) {
    return button_box(save_question, static_cast<int>(answer));
}

ScreenRect recover_question_button(bool yes) { return button_box(recover_question, yes ? 0 : 1); }
