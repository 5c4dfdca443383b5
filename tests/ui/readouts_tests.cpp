/*
 * Checks the editor's small text fields: how lengths, mark positions, the sample rate and the file
 * name become text, and which pixels are touched when they are drawn. The functions under test
 * work on the shared editor state, so a test sets its fields, calls one function and compares the
 * resulting text or the screen. The pixel tests get their reference from expected_field, which
 * wipes and uses the same screen as the real drawing. One of the two pictures must therefore be
 * copied into a vector before the other is made.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/editor_state.h"
#include "platform/cp437.h"
#include "platform/graphics.h"
#include "support/scratch_dir.h"
#include "support/screen_compare.h"
#include "ui/readouts.h"

namespace {

class ReadoutsTest : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        graphics_mode();
    }
};

struct LengthCase {
    uint32_t length;
    uint8_t show_seconds;
    int32_t rate_hz;
    const char* text;
};

// Drawn with the primitives alone: a bar in the fill colour and the text
// twice, c1 at (x, y) and c2 one pixel right and down.
std::vector<uint8_t> expected_field(int x1, int y1, int x2, int y2, int fill, int x, int y,
                                    const std::string& cp437_text, int c1, int c2) {
    // Resets the whole screen, so whatever the caller drew before is lost. The two pixels captured
    // around the bar are in the state graphics_mode leaves, which makes a drawing that spills over
    // the edge show up as a difference.
    graphics_mode();
    set_fill(fill);
    fill_bar(x1, y1, x2, y2);
    set_colour(c1);
    draw_text(x, y, cp437_text);
    set_colour(c2);
    draw_text(x + 1, y + 1, cp437_text);
    return screen_area(x1 - 2, y1 - 2, x2 + 2, y2 + 2);
}

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter, so it has
// to stay in the same namespace as LengthCase. Without it a failing case would be shown as raw
// bytes.
void PrintTo(const LengthCase& c, std::ostream* out) { *out << c.text; }

}  // namespace

class LengthTextTest : public ReadoutsTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(LengthTextTest, FollowsItsFormat) {
    const LengthCase& c = GetParam();
    editor.show_seconds = c.show_seconds;
    editor.sample_rate = c.rate_hz;
    format_length_text(c.length);
    EXPECT_EQ(editor.length_text, c.text);
}

// A rate of 0 is paired with the byte format, which needs no division. 100000 / 11000 is 9.0909,
// printed as 9.091. 16777213 lies just under 2^24, so a float still holds it exactly; divided by
// 4000 it gives 4194.30325, printed with three decimals.
INSTANTIATE_TEST_SUITE_P(
    Formats, LengthTextTest,
    ::testing::Values(LengthCase{0, 0, 0, "00000000 Byte"}, LengthCase{84350, 0, 11000, "00084350 Byte"},
                      LengthCase{16777213, 0, 11000, "16777213 Byte"},
                      LengthCase{22050, 1, 11025, "00002.000 Sec."},
                      LengthCase{100000, 1, 11000, "00009.091 Sec."},
                      // The quotient is rounded to single precision before it is printed:
                      // in double precision it would read 00000.019.
                      LengthCase{78, 1, 4000, "00000.020 Sec."},
                      LengthCase{16777213, 1, 4000, "04194.303 Sec."}));

TEST_F(ReadoutsTest, MarkTextsHaveThreeDigits) {
    editor.mark1_x = 7;
    editor.mark2_x = 639;
    format_mark_texts();
    EXPECT_EQ(editor.mark1_text, "007");
    EXPECT_EQ(editor.mark2_text, "639");
}

TEST_F(ReadoutsTest, EachReadoutClearsItsBarAndDrawsItsTextInPlace) {
    struct Field {
        const char* name;
        void (*draw)();
        int x1, y1, x2, y2, x, y;
        std::string text;
    };
    editor.length_text = "00012345 Byte";
    editor.mark1_text = "042";
    editor.mark2_text = "601";
    editor.sample_rate = 8000;
    const Field fields[] = {
        {"length", draw_length_readout, 490, 346, 614, 359, 499, 349, "00012345 Byte"},
        {"mark 1", draw_mark1_readout, 505, 316, 535, 329, 509, 319, "042"},
        {"mark 2", draw_mark2_readout, 585, 316, 615, 329, 589, 319, "601"},
        {"rate", draw_rate_readout, 500, 406, 566, 419, 502, 409, " 8000 Hz"},
    };
    for (const Field& field : fields) {
        // Made first, because expected_field resets the screen that the readout is drawn on below.
        const std::vector<uint8_t> expected =
            expected_field(field.x1, field.y1, field.x2, field.y2, 7, field.x, field.y, field.text, 15, 0);
        graphics_mode();
        // Colour 4 is laid under the bar so that a readout which fails to clear its whole
        // background leaves some of it visible.
        set_fill(4);
        fill_bar(field.x1 - 2, field.y1 - 2, field.x2 + 2, field.y2 + 2);
        // The four bars turn the two-pixel frame back to colour 0, as it is in the reference. Only
        // the field itself keeps the foreign colour, and a readout that paints into the frame is
        // noticed.
        set_fill(0);
        fill_bar(field.x1 - 2, field.y1 - 2, field.x2 + 2, field.y1 - 1);
        fill_bar(field.x1 - 2, field.y2 + 1, field.x2 + 2, field.y2 + 2);
        fill_bar(field.x1 - 2, field.y1 - 2, field.x1 - 1, field.y2 + 2);
        fill_bar(field.x2 + 1, field.y1 - 2, field.x2 + 2, field.y2 + 2);
        field.draw();
        EXPECT_EQ(screen_area(field.x1 - 2, field.y1 - 2, field.x2 + 2, field.y2 + 2), expected) << field.name;
    }
}

TEST_F(ReadoutsTest, RateReadoutUsesFiveDigitsAndHz) {
    // Five digits fill the number's whole width; the 8000 in the table above is padded with a
    // space instead.
    editor.sample_rate = 22050;
    draw_rate_readout();
    const std::vector<uint8_t> drawn = screen_area(498, 404, 568, 421);
    EXPECT_EQ(expected_field(500, 406, 566, 419, 7, 502, 409, "22050 Hz", 15, 0), drawn);
}

TEST_F(ReadoutsTest, NameFieldShowsTheNameInCodePage437) {
    editor.file_name = "hörbar.voc";
    draw_name_field();
    const std::vector<uint8_t> drawn = screen_area(56, 284, 166, 300);
    // The reference text goes through cp437 because draw_text takes code page 437 bytes, where the
    // umlaut is a single character.
    EXPECT_EQ(expected_field(58, 286, 164, 298, 11, 60, 288, cp437("hörbar.voc"), 8, 15), drawn);
}

TEST_F(ReadoutsTest, NameLongerThanTheFieldIsClippedToIt) {
    // On a patterned screen a stray pixel is likely to differ from what was there, which a blank
    // screen would hide for background-coloured drawing.
    fill_screen_with_pattern();
    const std::vector<uint8_t> before = whole_screen();
    editor.file_name = "a_rather_long_recording_name.voc";
    draw_name_field();
    const std::vector<uint8_t> after = whole_screen();
    for (int y = 0; y < screen_height; ++y) {
        for (int x = 0; x < screen_width; ++x) {
            const bool inside = x >= 58 && x <= 164 && y >= 286 && y <= 298;
            if (inside) continue;
            const std::size_t i = static_cast<std::size_t>(y * screen_width + x);
            ASSERT_EQ(after[i], before[i]) << "drawn outside the field at (" << x << "," << y << ")";
        }
    }
    // Thirteen glyphs fit, their shadow included: the start, the marker and
    // the end with the ending.
    const std::vector<uint8_t> field = screen_area(56, 284, 166, 300);
    // The field was copied before this call, which wipes the screen. Six leading characters, the
    // marker and the last six, "me.voc", make up the thirteen.
    const std::vector<uint8_t> expected = expected_field(58, 286, 164, 298, 11, 60, 288, "a_rath~me.voc", 8, 15);
    for (int y = 286; y <= 298; ++y) {
        for (int x = 58; x <= 164; ++x) {
            // The captured area spans x 56 to 166, so a row is 111 pixels wide. The loops skip its
            // two-pixel margin, which holds the pattern in one picture and a blank screen in the
            // other.
            const std::size_t i = static_cast<std::size_t>((y - 284) * 111 + (x - 56));
            ASSERT_EQ(field[i], expected[i]) << "at (" << x << "," << y << ")";
        }
    }
    // Shortening is for display only; the full name must survive, since the state still has to
    // name the real file.
    EXPECT_EQ(editor.file_name, "a_rather_long_recording_name.voc");
}
