#pragma once
// Every text the editor shows in both languages has this one shape: the
// English and the German text, and where each starts when they are placed by
// themselves (their widths differ, so each has its own x; 0 where the caller
// places the text).

#include <string_view>

struct TwoLanguageText {
    std::string_view english;
    std::string_view german;
    int english_x = 0;
    int german_x = 0;
};

// The text and the x of the language chosen in the start dialog.
std::string_view chosen_text(const TwoLanguageText& text);
int chosen_x(const TwoLanguageText& text);
// The chosen text at its x and at y, with draw_shadow_text's colours;
// nothing where that language has no text.
void draw_chosen_text(const TwoLanguageText& text, int y, int shadow, int face);
