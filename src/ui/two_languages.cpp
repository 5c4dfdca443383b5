/*
 * Chooses between the two halves of a TwoLanguageText by editor.english, where 1 gives the English
 * text and x and any other value gives the German ones.
 */
#include "ui/two_languages.h"

#include "core/editor_state.h"
#include "platform/cp437.h"
#include "ui/widgets.h"

std::string_view chosen_text(const TwoLanguageText& text) {
    return editor.english == 1 ? text.english : text.german;
}

int chosen_x(const TwoLanguageText& text) { return editor.english == 1 ? text.english_x : text.german_x; }

void draw_chosen_text(const TwoLanguageText& text, int y, int shadow, int face) {
    const std::string_view chosen = chosen_text(text);
    if (!chosen.empty()) draw_shadow_text(chosen_x(text), y, cp437(chosen), shadow, face);
}
