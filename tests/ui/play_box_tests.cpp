/*
 * Plays generated voice files through the play box and checks the sound driver, the box, the
 * colour bar and what ends the playback. Each test writes the play file, installs a pointer script
 * and calls play_with_box, which either returns by itself or is cut off when the script runs out.
 * In the second case the quit handler set by the fixture has run, and the picture is examined in
 * screen_at_quit instead of on the live screen. The number of polls in a script therefore decides
 * how many passes of the bar are seen.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/editor_state.h"
#include "platform/clock.h"
#include "platform/disk.h"
#include "platform/graphics.h"
#include "platform/pointer.h"
#include "platform/pointer_testing.h"
#include "platform/process.h"
#include "platform/process_testing.h"
#include "platform/quit.h"
#include "sound/scratch_store.h"
#include "sound/sound_driver.h"
#include "support/disk_audio.h"
#include "support/screen_compare.h"
#include "support/voice_blocks.h"
#include "ui/play_box.h"
#include "ui/play_box_testing.h"

namespace {

// The samples count 1 to 250 and start again, so index 249 gives 250 and index 250 gives 1. No
// sample is ever 0.
Bytes ramp_from_one(std::size_t count) {
    Bytes samples;
    for (std::size_t i = 0; i < count; ++i) samples.push_back(static_cast<uint8_t>(1 + i % 250));
    return samples;
}

class PlaybackTest : public DiskAudioTest {
protected:
    // GoogleTest skips the test body when the assertion on driver_init fails, so no test plays
    // without a driver. Clearing screen_at_quit lets a test tell a picture from its own run from
    // one left by an earlier test.
    void SetUp() override {
        DiskAudioTest::SetUp();
        graphics_mode();
        ASSERT_EQ(driver_init(0x220, 5, 16), 0);
        set_quit_handler(stop_and_end);
        screen_at_quit.clear();
    }

    // A play file of this many samples at 8000 Hz.
    void make_play_file(std::size_t samples) {
        // The rate byte of a voice block stands for 1000000 / (256 - rate) samples a second, so
        // 131 gives 1000000 / 125 = 8000.
        write_file_bytes(play_file_name, voice_file({sound_block(131, ramp_from_one(samples))}));
    }

    // play_with_box until the script runs out; the exit code of the end.
    int play_until_quit(const std::vector<PointerPoll>& script) {
        // A playback that returns before the script is used up is recorded as a failure. The -1
        // then also fails the caller's comparison with exit code 0.
        use_scripted_pointer(script);
        try {
            play_with_box(editor.file_name);
        } catch (const ProcessEnded& ended) {
            return ended.code;
        }
        ADD_FAILURE() << "the playback ended before the script ran out";
        return -1;
    }
};

// Leftmost x in the rows y1..y2 between x1 and x2 with colour c, or -1.
int leftmost(int x1, int x2, int y1, int y2, int c) {
    // Columns are the outer loop, so the first hit is the leftmost one whatever row it is in. The
    // picture must already have been taken, because an empty screen_at_quit would be read out of
    // bounds.
    for (int x = x1; x <= x2; ++x) {
        for (int y = y1; y <= y2; ++y) {
            if (screen_at_quit[static_cast<std::size_t>(y * screen_width + x)] == c) return x;
        }
    }
    return -1;
}

// The first column with a pixel of this glyph in the font.
int glyph_left_column(char glyph) {
    // A glyph may begin with blank columns, so a text's first coloured pixel can lie right of its
    // x. Measuring draws on the live screen and spoils it, so it has to happen before the picture
    // under test is made.
    graphics_mode();
    set_colour(15);
    draw_text(0, 0, std::string(1, glyph));
    for (int x = 0; x < 8; ++x) {
        if (count_colour(x, 0, x, 7, 15) > 0) return x;
    }
    return -1;
}

int quit_pixel(int x, int y) { return screen_at_quit[static_cast<std::size_t>(y * screen_width + x)]; }

TEST_F(PlaybackTest, BoxNamesWhatPlaysInBothLanguages) {
    use_disk_audio(false);
    make_play_file(80000);
    const struct {
        uint8_t english;
        int title_x;
        char first_letter;
    } cases[] = {{1, 263, 'P'}, {0, 255, 'S'}};
    // The expected columns are measured first, and the screen is reset below before the box is
    // drawn.
    for (const auto& c : cases) {
        const int title_left = c.title_x + glyph_left_column(c.first_letter);
        const int file_left = 250 + glyph_left_column('F');
        const int name_left = 295 + glyph_left_column('m');
        SCOPED_TRACE(c.english == 1 ? "English" : "German");
        graphics_mode();
        editor.english = c.english;
        editor.file_name = "monkey.voc";
        // Closing the window while it plays ends the program through the handler.
        EXPECT_EQ(play_until_quit(polls(5, 0)), 0);
        // The driver has to be idle again although the end came in the middle of the sound.
        EXPECT_EQ(driver_status(), 0);
        ASSERT_FALSE(screen_at_quit.empty());
        EXPECT_EQ(quit_pixel(240, 112), 0) << "outline";
        EXPECT_EQ(quit_pixel(400, 142), 0) << "outline";
        EXPECT_EQ(quit_pixel(390, 120), 7) << "face";
        EXPECT_EQ(quit_pixel(300, 141), 8);
        EXPECT_EQ(quit_pixel(399, 120), 8);
        EXPECT_EQ(quit_pixel(300, 113), 15);
        EXPECT_EQ(quit_pixel(300, 114), 15);
        EXPECT_EQ(quit_pixel(241, 130), 15);
        EXPECT_EQ(quit_pixel(242, 130), 15);
        EXPECT_EQ(leftmost(243, 397, 116, 123, 8), title_left) << "title";
        EXPECT_EQ(leftmost(243, 290, 130, 137, 8), file_left) << "File:";
        EXPECT_EQ(leftmost(291, 397, 130, 137, 8), name_left) << "name";
        // Five passes of the bar in its first colour, from the centre.
        EXPECT_EQ(quit_pixel(315, 271), 1);
        EXPECT_EQ(quit_pixel(324, 278), 1);
        EXPECT_EQ(quit_pixel(314, 275), 0);
        EXPECT_EQ(quit_pixel(325, 275), 0);
        EXPECT_EQ(quit_pixel(320, 279), 0);
    }
}

// At 8 pixels a character, the 42 characters of this name would run from x 295 to about 630, far
// past the box's right edge at 400, unless they are cut.
TEST_F(PlaybackTest, LongNameStaysInsideTheBox) {
    use_disk_audio(false);
    make_play_file(80000);
    editor.file_name = "ein_sehr_langer_dateiname_fuer_die_box.voc";
    EXPECT_EQ(play_until_quit(polls(2, 0)), 0);
    EXPECT_EQ(count_colour(0, 0, 639, 111, 0), 640 * 112);
    std::size_t drawn_outside = 0;
    for (int y = 112; y <= 142; ++y) {
        for (int x = 401; x < screen_width; ++x) drawn_outside += quit_pixel(x, y) != 0;
    }
    EXPECT_EQ(drawn_outside, 0u);
}

// The thousand polls are only an upper limit: some must remain, which shows that the end of the
// sound closed the box. The recorded output is compared as well, so samples lost at either end are
// noticed.
TEST_F(PlaybackTest, PlaysToTheEndAndRestoresTheScreen) {
    make_play_file(3000);
    fill_screen_with_pattern();
    std::vector<uint8_t> expected = whole_screen();
    // The strip is black afterwards, the rest as it was.
    std::fill(expected.begin() + 271 * screen_width, expected.begin() + 282 * screen_width, uint8_t{0});
    use_scripted_pointer(polls(1000, 0));
    play_with_box(editor.file_name);
    EXPECT_GT(scripted_polls_left(), 0);
    EXPECT_EQ(whole_screen(), expected);
    EXPECT_EQ(driver_status(), 0);
    EXPECT_TRUE(played_exactly(read_file_bytes(out_path), ramp_from_one(3000)));
}

// With no sound block there is nothing to wait for, so at most five polls may be used. The strip
// is still blanked, unlike for a file that is refused.
TEST_F(PlaybackTest, EmptyPlayFileEndsAtOnce) {
    write_file_bytes(play_file_name, voice_file({}));
    use_scripted_pointer(polls(100, 0));
    play_with_box(editor.file_name);
    EXPECT_GE(scripted_polls_left(), 95);
    EXPECT_EQ(count_colour(0, 271, 639, 281, 0), 640 * 11);
}

TEST_F(PlaybackTest, RefusedOrMissingFileIsNotWaitedFor) {
    Bytes refused = voice_file({sound_block(131, ramp_from_one(500))});
    refused[25] = 0;  // check word
    const struct {
        const char* name;
        bool present;
    } cases[] = {{"wrong check word", true}, {"no play file", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file first gives the second case its missing file, and removing one that
        // isn't there is no error.
        std::filesystem::remove(play_file_name);
        if (c.present) write_file_bytes(play_file_name, refused);
        fill_screen_with_pattern();
        const std::vector<uint8_t> before = whole_screen();
        use_scripted_pointer({});  // a poll would end the program
        play_with_box(editor.file_name);
        EXPECT_EQ(whole_screen(), before);
    }
}

// State 2 must stop the playback, while 1 and 3 held for 30 polls must not. Each script holds the
// case's buttons, gives one poll with the right button alone and then goes idle.
TEST_F(PlaybackTest, OnlyTheRightButtonAloneStops) {
    use_disk_audio(false);  // ten seconds if nothing stops it
    make_play_file(80000);
    const struct {
        const char* name;
        int held_buttons;
        int held_polls;
    } cases[] = {{"right alone at once", 0, 0}, {"both buttons held", 3, 30}, {"left button held", 1, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int after_stop = 300;
        use_scripted_pointer(polls(c.held_polls, c.held_buttons) + polls(1, 2) + polls(after_stop, 0));
        play_with_box(editor.file_name);
        // More than 300 polls left would mean that it stopped while the other buttons were held.
        // 250 or fewer would mean that it was slow to react to the right one.
        EXPECT_LE(scripted_polls_left(), after_stop) << "it did not stop before the right button";
        EXPECT_GT(scripted_polls_left(), after_stop - 50) << "it stopped soon after it";
        EXPECT_EQ(driver_status(), 0);
    }
}

TEST_F(PlaybackTest, BarColoursRunFromOneToFifteenAndAgain) {
    use_disk_audio(false);
    // A minute of sound: the unpaced passes of every case are done long
    // before it ends, however slow the machine.
    make_play_file(480000);
    set_pass_pacing_for_tests(false);
    // Passes done; colours in the middle (319) and beside it (318) and at the
    // edges (0 and 1).
    const struct {
        // With p the passes modulo 639, the bar grows from the centre to column 1 while p is 1 to
        // 319, and is cleared from the edges inwards while p is 320 to 638. At p = 0 the middle
        // already has the next colour. So 958 = 639 + 319 is colour 2 at full width, 8946 = 14 *
        // 639 starts colour 15, and 9585 = 15 * 639 is back at colour 1.
        int passes;
        int at_319;
        int at_318;
        int at_1;
        int at_0;
    } cases[] = {
        {1, 1, 0, 0, 0},      {319, 1, 1, 1, 0},     {320, 1, 1, 0, 0},     {637, 1, 0, 0, 0},
        {638, 0, 0, 0, 0},    {639, 2, 0, 0, 0},     {641, 2, 2, 0, 0},     {958, 2, 2, 2, 0},
        {8946, 15, 0, 0, 0},  {9585, 1, 0, 0, 0},    {9587, 1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.passes);
        EXPECT_EQ(play_until_quit(polls(c.passes, 0)), 0);
        ASSERT_FALSE(screen_at_quit.empty());
        for (int y : {271, 278}) {
            EXPECT_EQ(quit_pixel(319, y), c.at_319);
            EXPECT_EQ(quit_pixel(320, y), c.at_319) << "both sides alike";
            EXPECT_EQ(quit_pixel(318, y), c.at_318);
            EXPECT_EQ(quit_pixel(321, y), c.at_318);
            EXPECT_EQ(quit_pixel(1, y), c.at_1);
            EXPECT_EQ(quit_pixel(638, y), c.at_1);
            EXPECT_EQ(quit_pixel(0, y), c.at_0);
            EXPECT_EQ(quit_pixel(639, y), c.at_0);
        }
        EXPECT_EQ(quit_pixel(319, 270), 0);
        EXPECT_EQ(quit_pixel(319, 279), 0);
    }
}

}  // namespace
