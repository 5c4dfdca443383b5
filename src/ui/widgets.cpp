/*
 * Draws boxes, buttons, panels and text out of plain bars and lines, with the pointer hidden while
 * the pixels change. A button's pressed look is made by moving the pixels already on screen, so a
 * raised box must have been drawn there first. press_button and release_button must alternate: a
 * press shifts the face by one pixel, and a second press would shift it again.
 */
#include "ui/widgets.h"

#include "core/editor_state.h"
#include "platform/graphics.h"
#include "platform/pointer.h"

namespace {

// The bevel of a raised box: dark bottom-right, two light lines top-left.
void draw_raised_edges(int x1, int y1, int x2, int y2) {
    set_colour(8);
    draw_line(x1 + 2, y2 - 1, x2 - 1, y2 - 1);
    draw_line(x2 - 1, y1 + 2, x2 - 1, y2 - 1);
    set_colour(15);
    draw_line(x1 + 1, y1 + 1, x2 - 1, y1 + 1);
    draw_line(x1 + 1, y1 + 1, x1 + 1, y2 - 1);
    draw_line(x1 + 2, y1 + 2, x2 - 2, y1 + 2);
    draw_line(x1 + 2, y1 + 2, x1 + 2, y2 - 2);
}

}  // namespace

void draw_raised_box(int x1, int y1, int x2, int y2) {
    hide_pointer();
    set_colour(0);
    set_fill(7);
    outlined_bar(x1, y1, x2, y2);
    draw_raised_edges(x1, y1, x2, y2);
    show_pointer();
}

void press_button(int x1, int y1, int x2, int y2) {
    hide_pointer();
    // The face moves one pixel right and down, and the caption with it.
    const SavedRect face = save_rect(x1 + 3, y1 + 3, x2 - 2, y2 - 2);
    // The copy ends at x2 - 1 and y2 - 1, so it covers the dark edge lines of the raised look.
    restore_rect(x1 + 4, y1 + 4, face);
    set_colour(8);
    draw_line(x1 + 1, y1 + 1, x2 - 1, y1 + 1);
    draw_line(x1 + 1, y1 + 1, x1 + 1, y2 - 1);
    // The corner pixel the copy left alone has the face's colour, whatever it is.
    set_colour(read_pixel(x1 + 3, y1 + 3));
    draw_line(x1 + 2, y1 + 2, x2 - 1, y1 + 2);
    draw_line(x1 + 2, y1 + 2, x1 + 2, y2 - 1);
    draw_line(x1 + 3, y1 + 3, x2 - 1, y1 + 3);
    draw_line(x1 + 3, y1 + 3, x1 + 3, y2 - 1);
    show_pointer();
}

void release_button(int x1, int y1, int x2, int y2) {
    hide_pointer();
    const SavedRect face = save_rect(x1 + 4, y1 + 4, x2 - 1, y2 - 1);
    // Puts the face back where press_button took it from; the bevel then paints over the row and
    // column left behind at the far sides.
    restore_rect(x1 + 3, y1 + 3, face);
    draw_raised_edges(x1, y1, x2, y2);
    show_pointer();
}

void draw_shadow_text(int x, int y, std::string_view cp437_text, int c1, int c2) {
    hide_pointer();
    if (editor.plain_colours == 1) {
        c1 = 8;
        c2 = 15;
    }
    set_colour(c1);
    draw_text(x, y, cp437_text);
    // Drawn second, so that the c2 copy lies over the c1 copy where they overlap.
    set_colour(c2);
    draw_text(x + 1, y + 1, cp437_text);
    show_pointer();
}

void draw_shadowed_panel(int x1, int y1, int x2, int y2, int fill) {
    hide_pointer();
    set_colour(15);
    set_fill(fill);
    outlined_bar(x1, y1, x2, y2);
    set_colour(8);
    draw_line(x1, y2, x2, y2);
    draw_line(x2, y1, x2, y2);
    show_pointer();
}
