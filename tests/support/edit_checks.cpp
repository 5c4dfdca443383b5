/*
 * Puts the view, the marks and the progress strip into known states and checks them after an
 * editing operation. A test disturbs the view or paints the strip first, runs the action, then
 * calls the matching check. The halves share nothing but the global editor and the framebuffer.
 */
#include "support/edit_checks.h"

#include <cstdio>
#include <gtest/gtest.h>

#include "core/editor_state.h"
#include "platform/graphics.h"

namespace {
constexpr int strip_x1 = 0;
constexpr int strip_y1 = 271;
constexpr int strip_x2 = 639;
constexpr int strip_y2 = 281;
constexpr int strip_paint = 13;
}  // namespace

Outcome run_action(Control control) { return control_command(control).action(); }

void mark_samples(uint32_t m1, uint32_t m2) {
    editor.view_start = m1;
    // Dividing by a power of two stays exact in a float for lengths below 2^24: 1000 samples give
    // 1.953125 a column, and 512 columns give 1000 again.
    editor.view_step = static_cast<float>(m2 - m1) / 512.0f;
    editor.mark1_x = 0;
    editor.mark2_x = 512;
    editor.marked_length = m2 - m1;
}

void paint_progress_strip() {
    set_fill(strip_paint);
    fill_bar(strip_x1, strip_y1, strip_x2, strip_y2);
}

bool progress_strip_cleared() {
    for (int x : {strip_x1, 320, strip_x2}) {
        for (int y : {strip_y1, strip_y2}) {
            if (read_pixel(x, y) != 0) return false;
        }
    }
    return true;
}

bool progress_strip_untouched() {
    for (int x : {strip_x1, 1, 320, strip_x2}) {
        for (int y : {strip_y1, 276, strip_y2}) {
            // One sampled pixel of another colour is enough to fail.
            if (read_pixel(x, y) != strip_paint) return false;
        }
    }
    return true;
}

void disturb_view() {
    editor.view_start = 1;
    editor.view_end = 2;
    editor.view_length = 1;
    editor.marked_length = 1;
    editor.view_step = 0.5f;
    editor.mark1_x = 100;
    editor.mark2_x = 101;
    editor.length_text.clear();
    editor.mark1_text.clear();
}

void expect_whole_view_shown() {
    EXPECT_EQ(editor.view_start, 0u);
    EXPECT_EQ(editor.view_end, editor.sample_count);
    EXPECT_EQ(editor.view_length, editor.sample_count);
    EXPECT_EQ(editor.marked_length, editor.sample_count);
    EXPECT_EQ(editor.mark1_x, 0);
    // A work area of 100 samples puts mark 2 at 100; from 639 samples on it stays at column 639.
    EXPECT_EQ(editor.mark2_x, editor.sample_count < 639 ? editor.sample_count : 639u);
    char expected[32] = {};
    std::snprintf(expected, sizeof expected, "%08ld Byte", static_cast<long>(editor.sample_count));
    EXPECT_EQ(editor.length_text, expected);
    EXPECT_EQ(editor.mark1_text, "000");
}
