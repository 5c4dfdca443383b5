/*
 * Checks the waveform display: the trace in rows 0 to 255, the bar between the two marks in rows
 * 261 to 263, and the view and mark fields set when the whole sample is shown. Tests put samples
 * into a work area, adjust the view fields of the editor state where needed, clear the view and
 * draw. A sample v belongs at row 255 - v, and column x shows the sample at x times view_step,
 * rounded down. Red is used as the trace's colour, so finding red pixels is enough to see where it
 * runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/editor_state.h"
#include "platform/graphics.h"
#include "support/scratch_dir.h"
#include "support/screen_compare.h"
#include "support/work_area.h"
#include "ui/wave_view.h"

namespace {

class WaveViewTest : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        graphics_mode();
    }
};

constexpr int red = 4;

// The rightmost column of the view that holds a red pixel, -1 for none.
int last_red_column() {
    // Scans from the right and looks at rows 0 to 255 only, so red elsewhere on the screen doesn't
    // count.
    for (int x = 639; x >= 0; --x) {
        if (count_colour(x, 0, x, 255, red) > 0) return x;
    }
    return -1;
}

}  // namespace

TEST_F(WaveViewTest, ClearLeavesABlackViewWithADottedYellowCentreLine) {
    fill_screen_with_pattern();
    // Kept to show that clearing stops at row 255 and leaves the lower part of the screen alone.
    const std::vector<uint8_t> below = screen_area(0, 256, 639, 479);
    clear_wave_view();
    EXPECT_EQ(count_colour(0, 0, 639, 127, 0), 640 * 128);
    EXPECT_EQ(count_colour(0, 129, 639, 255, 0), 640 * 127);
    // Half of the 640 pixels in row 128 are yellow. Pixel 0 is and pixel 2 is not, so the line is
    // neither solid nor made of every second pixel starting at 0.
    EXPECT_EQ(count_colour(0, 128, 639, 128, 14), 320);
    EXPECT_EQ(pixel_at(0, 128), 14);
    EXPECT_EQ(pixel_at(2, 128), 0);
    EXPECT_EQ(screen_area(0, 256, 639, 479), below);
}

TEST_F(WaveViewTest, SampleValueVIsDrawnAtRow255MinusV) {
    // Value 127 falls on row 255 - 127 = 128, the centre line, so the three changed samples stand
    // out from it.
    std::vector<uint8_t> samples(300, 127);
    samples[10] = 255;
    samples[20] = 0;
    samples[30] = 200;
    make_work_area(samples);
    clear_wave_view();
    draw_wave();
    EXPECT_EQ(pixel_at(10, 0), red);
    EXPECT_EQ(pixel_at(20, 255), red);
    EXPECT_EQ(pixel_at(30, 55), red);
    EXPECT_EQ(pixel_at(5, 128), red);
    // Between equal neighbours the trace is one pixel high, with no vertical stroke.
    EXPECT_EQ(count_colour(5, 0, 5, 255, red), 1);
}

TEST_F(WaveViewTest, ShortViewDrawsOneSamplePerColumnAndStopsAtLengthMinusTwo) {
    make_work_area(ramp(300));
    clear_wave_view();
    draw_wave();
    // With 300 samples the offsets run from 0 to 299. The trace stops on reaching 299, which makes
    // column 298 the last one drawn.
    EXPECT_EQ(last_red_column(), 298);
    for (int x : {0, 1, 100, 200, 298}) {
        EXPECT_EQ(pixel_at(x, 255 - x % 256), red) << "column " << x;
    }
}

TEST_F(WaveViewTest, ZoomedViewStartsAtViewStart) {
    std::vector<uint8_t> samples(2000, 127);
    samples[1000] = 240;
    samples[1001] = 230;
    // Sample 1099 is offset 99 of the view and would reach row 235. The check for red below row
    // 200 makes sure that no stroke leads to it.
    samples[1099] = 20;
    make_work_area(samples);
    editor.view_start = 1000;
    editor.view_end = 1100;
    editor.view_length = 100;
    editor.view_step = 1.0f;
    clear_wave_view();
    draw_wave();
    EXPECT_EQ(pixel_at(0, 15), red);
    EXPECT_EQ(pixel_at(1, 25), red);
    // Offset 98 is the last drawn: 99 = view_length - 1 stops the trace.
    EXPECT_EQ(last_red_column(), 98);
    EXPECT_EQ(count_colour(0, 200, 639, 255, red), 0);
}

TEST_F(WaveViewTest, LongViewSamplesEveryStepAndNeverPassesColumn638) {
    std::vector<uint8_t> samples(100000, 127);
    // The changed samples are those that the step of 156.4945 picks: column 1 gives 156, column 2
    // gives 312.99 and so 312, and column 638 gives 99843.5 and so 99843.
    samples[156] = 250;
    samples[312] = 10;
    samples[99843] = 200;
    samples[99999] = 0;
    make_work_area(samples);
    EXPECT_NEAR(editor.view_step, 156.4945, 0.0001);
    clear_wave_view();
    draw_wave();
    EXPECT_EQ(pixel_at(1, 5), red);
    EXPECT_EQ(pixel_at(2, 245), red);
    EXPECT_EQ(pixel_at(638, 55), red);
    EXPECT_EQ(last_red_column(), 638);
    // The last sample is 0 and would appear at the bottom of column 639, which has to stay black.
    EXPECT_EQ(pixel_at(639, 255), 0);
}

TEST_F(WaveViewTest, SilentWorkAreaIsARedLineOverTheCentreLine) {
    make_work_area(std::vector<uint8_t>(5000, 127));
    clear_wave_view();
    draw_wave();
    // Columns 0 to 638 are 639 pixels; the trace also covers the yellow dots among them.
    EXPECT_EQ(count_colour(0, 128, 638, 128, red), 639);
    EXPECT_EQ(count_colour(0, 0, 639, 127, red) + count_colour(0, 129, 639, 255, red), 0);
}

TEST_F(WaveViewTest, MissingWorkAreaDrawsNothing) {
    // Claims 1000 samples without creating a work area, so drawing has to cope with a file that
    // isn't there.
    editor.sample_count = 1000;
    set_whole_view();
    clear_wave_view();
    const std::vector<uint8_t> before = whole_screen();
    draw_wave();
    EXPECT_EQ(whole_screen(), before);
}

TEST_F(WaveViewTest, EmptyWorkAreaDrawsNoTraceAndEnds) {
    // An unsigned length of zero has no last offset, since subtracting one would wrap to a huge
    // number. The test therefore also shows that drawing comes to an end.
    make_work_area({});
    show_whole_sample();
    EXPECT_EQ(last_red_column(), -1);
    EXPECT_EQ(editor.view_length, 0u);
    EXPECT_EQ(editor.marked_length, 0u);
    EXPECT_EQ(editor.mark2_x, 0);
}

TEST_F(WaveViewTest, WholeSampleResetsViewAndMarks) {
    struct Case {
        uint32_t samples;
        float step;
        uint16_t mark2;
        const char* mark2_text;
    };
    // Up to 639 samples the step is 1 and the second mark sits at the sample count. Beyond that
    // the step is the count divided by 639, about 156.49 for 100000, and the mark stays at 639.
    for (const Case& c : {Case{300, 1.0f, 300, "300"}, Case{639, 1.0f, 639, "639"},
                          Case{100000, static_cast<float>(100000 / 639.0), 639, "639"}}) {
        make_work_area(std::vector<uint8_t>(c.samples, 127));
        // Stale values that fit none of the cases, so a field that isn't reset is noticed.
        editor.view_start = 5;
        editor.view_end = 17;
        editor.view_length = 3;
        editor.marked_length = 2;
        editor.mark1_x = 100;
        editor.mark2_x = 200;
        show_whole_sample();
        EXPECT_EQ(editor.view_start, 0u);
        EXPECT_EQ(editor.view_end, c.samples);
        EXPECT_EQ(editor.view_length, c.samples);
        EXPECT_EQ(editor.marked_length, c.samples);
        // Compared exactly: the expected step is divided in double precision and then narrowed to
        // float, and the code has to arrive at the same rounding.
        EXPECT_EQ(editor.view_step, c.step);
        EXPECT_EQ(editor.mark1_x, 0);
        EXPECT_EQ(editor.mark2_x, c.mark2);
        EXPECT_EQ(editor.mark1_text, "000");
        EXPECT_EQ(editor.mark2_text, c.mark2_text);
    }
}

TEST_F(WaveViewTest, WholeSampleDrawsTheMarkBarAndTheReadouts) {
    make_work_area(std::vector<uint8_t>(300, 127));
    show_whole_sample();
    // The second mark is at 300 and both ends belong to the bar, which gives 301 green columns in
    // three rows and leaves 339 black ones.
    EXPECT_EQ(count_colour(0, 261, 300, 263, 2), 301 * 3);
    EXPECT_EQ(count_colour(301, 261, 639, 263, 0), 339 * 3);
    EXPECT_EQ(editor.length_text, "00000300 Byte");
    // The readout bars are grey with black text drawn over a white edge.
    for (int x1 : {490, 505, 585}) EXPECT_EQ(pixel_at(x1, 316 + (x1 == 490 ? 30 : 0)), 7);
    EXPECT_GT(count_colour(490, 346, 614, 359, 0), 0);
    EXPECT_GT(count_colour(505, 316, 535, 329, 0), 0);
    EXPECT_GT(count_colour(585, 316, 615, 329, 0), 0);
}

TEST_F(WaveViewTest, WholeSampleShowsSecondsWhenChosen) {
    make_work_area(std::vector<uint8_t>(22050, 127));
    editor.sample_rate = 11025;
    editor.show_seconds = 1;
    show_whole_sample();
    EXPECT_EQ(editor.length_text, "00002.000 Sec.");
}

TEST_F(WaveViewTest, MarkBarIsGreenBetweenTheMarksAndBlackElsewhere) {
    fill_screen_with_pattern();
    editor.mark1_x = 100;
    editor.mark2_x = 200;
    draw_mark_bar();
    // The marks themselves are green: columns 100 to 200 are 101, times three rows is 303. To the
    // left remain 100 columns, to the right 439.
    EXPECT_EQ(count_colour(0, 261, 99, 263, 0), 300);
    EXPECT_EQ(count_colour(100, 261, 200, 263, 2), 303);
    EXPECT_EQ(count_colour(201, 261, 639, 263, 0), 439 * 3);
}

TEST_F(WaveViewTest, TraceOfARealVoiceFileFollowsItsSamplesAsSoxReadsThem) {
    const std::string monkey = shared_fixture("monkey.voc");
    if (monkey.empty()) GTEST_SKIP() << "../shared/fixtures/monkey.voc is not there";
    if (!have_program("sox")) GTEST_SKIP() << "sox is not installed";
    // The file holds one sound-data block at 26: laid out as a work area already.
    std::filesystem::copy_file(monkey, "daten.tmp");
    // Sox decodes the file independently to bare unsigned 8-bit samples, which serve as the
    // reference for the trace.
    ASSERT_EQ(run_command("sox '" + monkey + "' -t raw -e unsigned -b 8 samples.raw"), 0);
    const std::vector<uint8_t> samples = read_file_bytes("samples.raw");
    // The 33 bytes that aren't samples are the 26 before the block, its type, three length bytes,
    // time constant and packing byte, and the terminator at the end.
    editor.sample_count = static_cast<uint32_t>(read_file_bytes("daten.tmp").size() - 33);
    ASSERT_EQ(samples.size(), editor.sample_count);

    show_whole_sample();
    const double step = editor.view_step;
    int columns = 0;
    for (int x = 0; x < 640; ++x) {
        const auto offset = static_cast<std::size_t>(std::floor(x * step));
        // Repeats the rule for the end of the trace: the last sample isn't drawn. The condition x
        // > 0 lets the first column through whatever the length.
        if (x > 0 && offset + 1 >= samples.size()) break;
        EXPECT_EQ(pixel_at(x, 255 - samples[offset]), red) << "column " << x << ", sample " << offset;
        ++columns;
    }
    // Makes sure that the loop really compared the full width and didn't break off early.
    EXPECT_EQ(columns, 639);
    EXPECT_EQ(last_red_column(), 638);
}
