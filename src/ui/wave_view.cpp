/*
 * Paints the sample curve, the mark bar and the readouts from the shared editor state. show_view
 * ties the steps together: it clears the area, sets the new view and marks, then draws from them.
 * draw_wave only adds lines, so a caller that wants the old curve gone must clear the area first.
 */
#include "ui/wave_view.h"

#include <cmath>
#include <cstdio>

#include "core/editor_state.h"
#include "core/view.h"
#include "platform/disk.h"
#include "platform/graphics.h"
#include "platform/pointer.h"
#include "sound/scratch_store.h"
#include "ui/main_screen_layout.h"
#include "ui/readouts.h"

void clear_wave_view() {
    hide_pointer();
    set_fill(0);
    fill_bar(wave_view_area.x1, wave_view_area.y1, wave_view_area.x2, wave_view_area.y2);
    set_colour(14);
    set_line_style(LineStyle::dotted);
    draw_line(wave_view_area.x1, wave_centre_y, wave_view_area.x2, wave_centre_y);
    set_line_style(LineStyle::solid);
    show_pointer();
}

void draw_wave() {
    hide_pointer();
    set_line_style(LineStyle::solid);
    set_colour(4);
    std::FILE* file = open_scratch_file(work_area_file, "rb");
    if (file == nullptr) {
        show_pointer();
        return;
    }
    // One positioned read of one byte per column: nothing is read that is
    // not drawn, and nothing else is held.
    const auto sample_at = [file](uint64_t offset) {
        uint8_t sample = 0;
        // EOF is negative, so a failed or short read can't be mistaken for a sample byte of 0 to
        // 255.
        return read_open_file_at(file, work_area_data_offset + offset, &sample, 1) == 1 ? int{sample} : EOF;
    };
    const int first = sample_at(editor.view_start);
    if (first != EOF) {
        move_to(0, 255 - first);
        // The stop rule is taken in signed arithmetic: an empty view must stop
        // at once, not run to the end of a wrapped count.
        const int64_t stop = static_cast<int64_t>(editor.view_length) - 1;
        for (int x = 1;; ++x) {
            // Computed afresh from x, so rounding does not add up across the columns: a step of
            // 2.5 gives offsets 2, 5 and 7 for columns 1 to 3.
            const int64_t offset = static_cast<int64_t>(std::floor(x * static_cast<double>(editor.view_step)));
            if (offset >= stop) break;
            const int v = sample_at(editor.view_start + static_cast<uint64_t>(offset));
            if (v == EOF) break;
            line_to(x, 255 - v);
        }
    }
    std::fclose(file);
    show_pointer();
}

void draw_mark_bar() {
    hide_pointer();
    set_line_style(LineStyle::thick);
    // The black line wipes the previous bar over all 640 columns before the green one goes on top.
    set_colour(0);
    draw_line(0, mark_bar_y, 639, mark_bar_y);
    set_colour(2);
    draw_line(editor.mark1_x, mark_bar_y, editor.mark2_x, mark_bar_y);
    set_line_style(LineStyle::solid);
    show_pointer();
}

void show_view(uint32_t start, uint32_t end) {
    clear_wave_view();
    // Must come before the drawing, because draw_wave reads the view and draw_mark_bar the mark
    // columns set here.
    set_view_and_marks(start, end);
    draw_wave();
    hide_pointer();
    draw_mark_bar();
    format_length_text(editor.marked_length);
    format_mark_texts();
    draw_length_readout();
    draw_mark1_readout();
    draw_mark2_readout();
    show_pointer();
}

void show_whole_sample() { show_view(0, editor.sample_count); }
