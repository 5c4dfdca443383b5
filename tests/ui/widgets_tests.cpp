/*
 * Checks the raised box, button press and release, and shadow text by reading pixels back from the
 * drawn screen. Small boxes are compared with literal pictures of colour digits, larger ones with
 * screen areas captured before and after a call. Colours, fill and editor.plain_colours are shared
 * state that carries over between drawing calls, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/editor_state.h"
#include "platform/cp437.h"
#include "platform/graphics.h"
#include "platform/pointer.h"
#include "support/scratch_dir.h"
#include "support/screen_compare.h"
#include "ui/widgets.h"

namespace {

class WidgetsTest : public ScratchDirTest {
protected:
    void SetUp() override {
        // The override replaces the base SetUp, so the base has to be called here for its own
        // preparation to happen.
        ScratchDirTest::SetUp();
        graphics_mode();
    }
};

// Colour numbers of a rectangle as rows of hex digits.
std::vector<std::string> picture(int x1, int y1, int x2, int y2) {
    std::vector<std::string> rows;
    for (int y = y1; y <= y2; ++y) {
        std::string row;
        // The colour number indexes the digit string directly, so it must lie in 0 to 15. Both
        // corners are included: x from 10 to 20 gives 11 digits.
        for (int x = x1; x <= x2; ++x) row += "0123456789ABCDEF"[read_pixel(x, y)];
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

TEST_F(WidgetsTest, RaisedBoxHasGreyFaceBlackOutlineAndBevel) {
    draw_raised_box(10, 20, 20, 28);
    const std::vector<std::string> expected = {
        "00000000000",
        "0FFFFFFFFF0",
        "0FFFFFFFF80",
        "0FF77777780",
        "0FF77777780",
        "0FF77777780",
        "0FF77777780",
        "0F888888880",
        "00000000000",
    };
    EXPECT_EQ(picture(10, 20, 20, 28), expected);
}

TEST_F(WidgetsTest, RaisedBoxLeavesColour15AndGreyFillSet) {
    draw_raised_box(10, 20, 20, 28);
    // No colour or fill is set before these two calls, so they show what the box left behind.
    fill_bar(100, 100, 101, 101);
    draw_line(110, 100, 111, 100);
    EXPECT_EQ(read_pixel(100, 100), 7);
    EXPECT_EQ(read_pixel(110, 100), 15);
}

TEST_F(WidgetsTest, PressedBoxShowsOnlyADarkUpperLeftEdge) {
    draw_raised_box(10, 20, 20, 28);
    press_button(10, 20, 20, 28);
    const std::vector<std::string> expected = {
        "00000000000",
        "08888888880",
        "08777777770",
        "08777777770",
        "08777777770",
        "08777777770",
        "08777777770",
        "08777777770",
        "00000000000",
    };
    EXPECT_EQ(picture(10, 20, 20, 28), expected);
}

TEST_F(WidgetsTest, PressMovesTheFaceOnePixelRightAndDown) {
    draw_raised_box(100, 100, 200, 130);
    draw_shadow_text(106, 106, "Hall", 8, 15);
    // The area starts three pixels in and ends two short of the far corner, which leaves out
    // outline and bevel. Moved by one, its last column lands on x 199, where the dark edge was.
    const std::vector<uint8_t> face = screen_area(103, 103, 198, 128);
    press_button(100, 100, 200, 130);
    EXPECT_EQ(screen_area(104, 104, 199, 129), face);
}

TEST_F(WidgetsTest, PressedAndReleasedBoxIsPixelForPixelAsDrawn) {
    for (const uint8_t plain : {uint8_t{0}, uint8_t{1}}) {
        editor.plain_colours = plain;
        graphics_mode();
        // With a pattern around the box, a stray pixel changed outside it also breaks the
        // comparison.
        fill_screen_with_pattern();
        draw_raised_box(240, 420, 345, 450);
        draw_shadow_text(245, 425, cp437("  Einlesen"), 8, 15);
        draw_shadow_text(245, 438, cp437(" Puffer 001"), 15, 4);
        const std::vector<uint8_t> drawn = whole_screen();
        press_button(240, 420, 345, 450);
        // Without this check, a press and release that both did nothing would pass.
        EXPECT_NE(whole_screen(), drawn);
        release_button(240, 420, 345, 450);
        EXPECT_EQ(whole_screen(), drawn) << "plain_colours " << int{plain};
    }
}

TEST_F(WidgetsTest, PressingAPressedBoxMovesItsFaceASecondPixel) {
    draw_raised_box(100, 100, 200, 130);
    draw_shadow_text(106, 106, "Hall", 8, 15);
    // Pressing keeps no record of an earlier press: the face moves again, so 106 becomes 108.
    const std::vector<uint8_t> face = screen_area(106, 106, 150, 115);
    press_button(100, 100, 200, 130);
    press_button(100, 100, 200, 130);
    EXPECT_EQ(screen_area(108, 108, 152, 117), face);
}

TEST_F(WidgetsTest, ButtonOnAColouredFaceErasesItsBevelInTheFaceColour) {
    // A square with a coloured face: the uncovered strip takes that colour.
    set_colour(0);
    set_fill(3);
    outlined_bar(50, 50, 65, 65);
    press_button(50, 50, 65, 65);
    // Columns 52 and 53 are uncovered by the move. A fill fixed at grey would give 7 here.
    EXPECT_EQ(read_pixel(52, 52), 3);
    EXPECT_EQ(read_pixel(53, 60), 3);
    EXPECT_EQ(read_pixel(51, 51), 8);
}

TEST_F(WidgetsTest, WidgetsLeaveThePointerAsTheyFoundIt) {
    show_pointer();
    const bool visible = pointer_visible();
    draw_raised_box(10, 20, 20, 28);
    press_button(10, 20, 20, 28);
    release_button(10, 20, 20, 28);
    draw_shadow_text(10, 40, "x", 8, 15);
    EXPECT_EQ(pointer_visible(), visible);
}

struct ShadowCase {
    uint8_t plain_colours;
    int c1;
    int c2;
    int expected_first;
    int expected_second;
};

// GoogleTest finds this by its name and argument type when it prints a parameter. The int
// conversion keeps the uint8_t from printing as a character.
void PrintTo(const ShadowCase& c, std::ostream* out) {
    *out << "plain " << int{c.plain_colours} << " asks " << c.c1 << "," << c.c2;
}

// WidgetsTest already derives from the GoogleTest base class, so only the parameter interface is
// added.
class ShadowTextTest : public WidgetsTest, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(ShadowTextTest, DrawsTwiceWithOnePixelOffsetInTheRightColours) {
    const ShadowCase& c = GetParam();
    // Where the glyphs of one copy fall, drawn alone with the primitive.
    set_colour(9);
    draw_text(300, 200, "Wq");
    // The area begins one pixel left of and above the text, so the look-up for the shifted copy
    // never goes below index 0.
    const std::vector<uint8_t> mask = screen_area(299, 199, 318, 209);
    graphics_mode();

    editor.plain_colours = c.plain_colours;
    draw_shadow_text(300, 200, "Wq", c.c1, c.c2);
    for (int y = 200; y <= 209; ++y) {
        for (int x = 300; x <= 318; ++x) {
            const bool first = mask[static_cast<std::size_t>((y - 199) * 20 + (x - 299))] == 9;
            // The second copy sits one pixel right and down, so its mask pixel is one left and up.
            // At (300,200) the first copy reads index 21, the second index 0.
            const bool second = mask[static_cast<std::size_t>((y - 200) * 20 + (x - 300))] == 9;
            // Where both copies cover a pixel the second wins, as it is drawn later.
            const int expected = second ? c.expected_second : first ? c.expected_first : 0;
            ASSERT_EQ(read_pixel(x, y), expected) << "at (" << x << "," << y << ")";
        }
    }
}

// Only plain_colours 1 replaces the requested colours, with 8 and then 15; 0 and 2 keep them.
INSTANTIATE_TEST_SUITE_P(Colours, ShadowTextTest,
                         ::testing::Values(ShadowCase{0, 15, 4, 15, 4}, ShadowCase{1, 15, 4, 8, 15},
                                           ShadowCase{2, 15, 4, 15, 4}, ShadowCase{1, 15, 0, 8, 15},
                                           ShadowCase{0, 8, 15, 8, 15}));
