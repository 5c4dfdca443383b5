/*
 * Tests drawing by comparing pixels: a test sets the drawing state, calls a primitive and reads
 * the framebuffer back, often as rows of text with a hex digit per pixel and a dot for colour 0.
 * Colour, fill, line style, text settings, palette and picture are global state shared by the
 * tests, so each begins with graphics_mode, which resets them, and loops over cases call it again
 * where leftovers would matter. The later tests follow colour numbers through the palette to RGB
 * and check how changes to the picture are tracked.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "support/screen_picture.h"

using Picture = std::vector<std::string>;

class Graphics : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(graphics_mode()); }
};

// Both corners belong to the compared area, so a picture has y2 - y1 + 1 rows of x2 - x1 + 1
// characters: the area 0, 0, 8, 2 needs three rows of nine.
struct DrawCase {
    const char* name;
    std::function<void()> draw;
    int x1, y1, x2, y2;  // the area compared
    Picture expected;
};

// Every case starts from a fresh graphics_mode: black screen, solid lines.
TEST_F(Graphics, PrimitivesSetExactlyTheirPixels) {
    // The dotted pattern is counted from the line's first point: from 6 to 0 it sets 6 and 5,
    // skips 4 and 3, sets 2 and 1 and skips 0, giving ".ee..ee.". The line from (0,0) to (4,2)
    // passes y = 0.5 at x = 1 and y = 1.5 at x = 3, and both halves go to the larger y. A thick
    // line gets three pixels per step, one above the other when it runs mostly across and side by
    // side when it is steep.
    const std::vector<DrawCase> cases = {
        {"solid horizontal, corners inclusive", [] { set_colour(4); draw_line(2, 1, 6, 1); }, 0, 0, 8, 2,
         {".........", "..44444..", "........."}},
        {"solid vertical drawn upwards", [] { set_colour(2); draw_line(1, 3, 1, 0); }, 0, 0, 2, 4,
         {".2.", ".2.", ".2.", ".2.", "..."}},
        {"single point", [] { set_colour(9); draw_line(1, 1, 1, 1); }, 0, 0, 2, 2, {"...", ".9.", "..."}},
        {"diagonal by Bresenham", [] { set_colour(4); draw_line(0, 0, 4, 2); }, 0, 0, 4, 2,
         {"4....", ".44..", "...44"}},
        {"steep diagonal", [] { set_colour(4); draw_line(0, 0, 1, 3); }, 0, 0, 1, 3, {"4.", "4.", ".4", ".4"}},
        {"dotted: 2 on, 2 off from the first pixel",
         [] { set_colour(14); set_line_style(LineStyle::dotted); draw_line(0, 0, 6, 0); }, 0, 0, 7, 0,
         {"ee..ee.."}},
        {"dotted drawn right to left counts from its right end",
         [] { set_colour(14); set_line_style(LineStyle::dotted); draw_line(6, 0, 0, 0); }, 0, 0, 7, 0,
         {".ee..ee."}},
        {"dotted vertical",
         [] { set_colour(14); set_line_style(LineStyle::dotted); draw_line(0, 0, 0, 5); }, 0, 0, 0, 5,
         {"e", "e", ".", ".", "e", "e"}},
        {"thick horizontal covers y-1 to y+1",
         [] { set_colour(2); set_line_style(LineStyle::thick); draw_line(1, 2, 4, 2); }, 0, 0, 5, 4,
         {"......", ".2222.", ".2222.", ".2222.", "......"}},
        {"thick vertical covers x-1 to x+1",
         [] { set_colour(2); set_line_style(LineStyle::thick); draw_line(2, 1, 2, 2); }, 0, 0, 4, 3,
         {".....", ".222.", ".222.", "....."}},
        {"thick diagonal, mostly across, is stacked",
         [] { set_colour(2); set_line_style(LineStyle::thick); draw_line(1, 2, 3, 3); }, 0, 0, 4, 5,
         {".....", ".2...", ".222.", ".222.", "..22.", "....."}},
        {"thick steep diagonal lies side by side",
         [] { set_colour(2); set_line_style(LineStyle::thick); draw_line(2, 1, 3, 3); }, 0, 0, 5, 4,
         {"......", ".222..", "..222.", "..222.", "......"}},
        {"thick line on the top row loses the row above",
         [] { set_colour(2); set_line_style(LineStyle::thick); draw_line(0, 0, 2, 0); }, 0, 0, 3, 2,
         {"222.", "222.", "...."}},
        {"polyline joins its segments",
         [] { set_colour(5); move_to(0, 0); line_to(3, 0); line_to(3, 2); line_to(1, 2); }, 0, 0, 4, 3,
         {"5555.", "...5.", ".555.", "....."}},
        {"draw_line does not move the polyline's start",
         [] { set_colour(5); move_to(0, 2); draw_line(3, 0, 4, 0); line_to(1, 2); }, 0, 0, 4, 2,
         {"...55", ".....", "55..."}},
        {"fill_bar: fill colour, no outline, corners in any order",
         [] { set_colour(4); set_fill(7); fill_bar(3, 2, 1, 1); }, 0, 0, 4, 3,
         {".....", ".777.", ".777.", "....."}},
        {"outlined_bar: fill inside a one-pixel outline in the drawing colour",
         [] { set_colour(15); set_fill(11); outlined_bar(1, 1, 5, 4); }, 0, 0, 6, 5,
         {".......", ".fffff.", ".fbbbf.", ".fbbbf.", ".fffff.", "......."}},
        {"outlined_bar ignores the line style",
         [] { set_colour(15); set_fill(11); set_line_style(LineStyle::thick); outlined_bar(1, 1, 3, 3); }, 0, 0, 4, 4,
         {".....", ".fff.", ".fbf.", ".fff.", "....."}},
        {"outlined_bar down to row 480 shows no bottom outline",
         [] { set_colour(15); set_fill(7); outlined_bar(600, 476, 603, 480); }, 600, 475, 603, 479,
         {"....", "ffff", "f77f", "f77f", "f77f"}},
        {"bar half off the left edge is clipped",
         [] { set_fill(3); fill_bar(-5, 0, 1, 1); }, 0, 0, 2, 2, {"33.", "33.", "..."}},
        {"text sets only glyph pixels",
         [] { set_fill(1); fill_bar(0, 0, 9, 9); set_colour(15); draw_text(1, 1, "A"); }, 0, 0, 9, 9,
         {"1111111111", "111fff1111", "11ff1ff111", "1ff111ff11", "1fffffff11", "1ff111ff11", "1ff111ff11",
          "1ff111ff11", "1111111111", "1111111111"}},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, not once per case; without this call a dotted or
        // thick style and old pixels would carry into the next case.
        ASSERT_TRUE(graphics_mode());
        c.draw();
        EXPECT_EQ(screen_picture(c.x1, c.y1, c.x2, c.y2), c.expected);
    }
}

TEST_F(Graphics, DrawingOffTheScreenChangesNothingAndDoesNotCrash) {
    set_colour(15);
    set_fill(15);
    set_line_style(LineStyle::thick);
    // Even three pixels thick this line stays outside: it runs mostly across, so it is widened in
    // y only and its last column is x = -1.
    draw_line(-100, -50, -1, -1);
    draw_line(700, 500, 2000, 500);
    fill_bar(640, 0, 700, 479);
    set_text_size(3);
    draw_text(-1000, 300, "Tonspindel");
    draw_text(600, 470, "Tonspindel");
    EXPECT_EQ(read_pixel(-1, 0), 0);
    EXPECT_EQ(read_pixel(640, 479), 0);
    int set_pixels = 0;
    for (int i = 0; i < screen_width * screen_height; ++i) set_pixels += framebuffer_pixels()[i] != 0;
    // Only the visible corner of the text at (600,470) is drawn.
    EXPECT_GT(set_pixels, 0);
    // A pixel that wrapped round to another row, as x = 640 on row 0 would to column 0 of row 1,
    // shows up here.
    for (int y = 0; y < 470; ++y) {
        for (int x = 0; x < 640; ++x) ASSERT_EQ(read_pixel(x, y), 0) << x << "," << y;
    }
}

TEST_F(Graphics, GlyphsComeFromTheConsoleFont) {
    struct GlyphCase {
        const char* utf8;
        Picture expected;
    };
    const std::vector<GlyphCase> cases = {
        {"A", {"..###...", ".##.##..", "##...##.", "#######.", "##...##.", "##...##.", "##...##.", "........"}},
        {"↑", {"...##...", "..####..", ".######.", "...##...", "...##...", "...##...", "...##...", "........"}},
        {"←", {"........", "..##....", ".##.....", "#######.", ".##.....", "..##....", "........", "........"}},
        {"ä", {"##...##.", "........", ".####...", "....##..", ".#####..", "##..##..", ".###.##.", "........"}},
        {"ß", {".####...", "##..##..", "##..##..", "##.##...", "##..##..", "##...##.", "##..##..", "........"}},
    };
    for (const GlyphCase& c : cases) {
        SCOPED_TRACE(c.utf8);
        const std::string code = cp437(c.utf8);
        // UTF-8 spells "ä" with two bytes, but a glyph is chosen by one code page byte.
        ASSERT_EQ(code.size(), 1u);
        EXPECT_EQ(glyph_picture(static_cast<unsigned char>(code[0])), c.expected);
        ASSERT_TRUE(graphics_mode());
        draw_text(10, 20, code);
        Picture drawn = screen_picture(10, 20, 17, 27);
        for (std::string& row : drawn) {
            for (char& ch : row) ch = ch == '.' ? '.' : '#';
        }
        EXPECT_EQ(drawn, c.expected);
    }
}

TEST_F(Graphics, EveryCharacterTheProgramDrawsHasAGlyph) {
    std::string drawn = cp437("↑↓→←äöüÄÖÜß");
    for (int c = 0x21; c <= 0x7E; ++c) drawn.push_back(static_cast<char>(c));
    for (const char c : drawn) {
        int bits = 0;
        // The cast matters where char is signed: "ä" is 0x84, which would index the table at -124.
        // The sum is zero only when all eight rows are empty.
        for (const uint8_t row : font_glyphs[static_cast<uint8_t>(c)]) bits += row;
        EXPECT_NE(bits, 0) << "byte " << static_cast<int>(static_cast<uint8_t>(c));
    }
}

// The leftmost column of "ää" (two glyphs, 16 pixels) shows in row 0.
TEST_F(Graphics, JustificationPlacesTheTextAgainstX) {
    struct JustifyCase {
        Justify justify;
        int text_size;
        int first_column;
    };
    // Two glyphs are 16 pixels wide at size 1 and 48 at size 3. Centring moves the start left by
    // half of that and right-justifying by all of it: 300 - 24 = 276 and 300 - 48 = 252.
    const std::vector<JustifyCase> cases = {
        {Justify::left, 1, 300},  {Justify::centre, 1, 292}, {Justify::right, 1, 284},
        {Justify::left, 3, 300},  {Justify::centre, 3, 276}, {Justify::right, 3, 252},
    };
    for (const JustifyCase& c : cases) {
        SCOPED_TRACE(c.first_column);
        ASSERT_TRUE(graphics_mode());
        set_text_justify(c.justify);
        set_text_size(c.text_size);
        draw_text(300, 40, cp437("ää"));
        int first = -1;
        int last = -1;
        for (int x = 0; x < screen_width; ++x) {
            if (read_pixel(x, 40) == 0) continue;
            if (first < 0) first = x;
            last = x;
        }
        EXPECT_EQ(first, c.first_column);
        // The second glyph's rightmost pixel of "##...##." is column 6.
        EXPECT_EQ(last, c.first_column + (8 + 6) * c.text_size + c.text_size - 1);
        // The top of the text is at y whatever the justification.
        EXPECT_NE(read_pixel(first, 40), 0);
        EXPECT_EQ(read_pixel(first, 39), 0);
    }
}

TEST_F(Graphics, TextSizeThreeDrawsEveryGlyphPixelAsAThreeByThreeBlock) {
    set_text_size(3);
    set_colour(14);
    const std::string codes = cp437("Aß");
    draw_text(30, 60, codes);
    for (int g = 0; g < 2; ++g) {
        const uint8_t* glyph = font_glyphs[static_cast<uint8_t>(codes[static_cast<std::size_t>(g)])];
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                // Bit 0x80 is the leftmost pixel. Dividing by 3 maps each block of screen pixels
                // to one glyph pixel: x = 7 falls in glyph column 2, mask 0x20.
                const bool set = (glyph[y / 3] & (0x80 >> (x / 3))) != 0;
                ASSERT_EQ(read_pixel(30 + 24 * g + x, 60 + y), set ? 14 : 0) << g << ": " << x << "," << y;
            }
        }
    }
}

TEST_F(Graphics, SavedRectanglesComeBackExactly) {
    // Sixteen vertical lines, one per colour number, so the saved area holds each of the sixteen
    // colours.
    for (int i = 0; i < 16; ++i) {
        set_colour(i);
        draw_line(100 + i, 100, 100 + i, 120);
    }
    const SavedRect saved = save_rect(98, 99, 117, 121);
    EXPECT_EQ(saved.width, 20);
    EXPECT_EQ(saved.height, 23);
    const Picture before = screen_picture(98, 99, 117, 121);
    set_fill(9);
    // The bar reaches past the saved area on all sides, so its colour must still be there just
    // outside after the restore.
    fill_bar(90, 90, 130, 130);
    restore_rect(98, 99, saved);
    EXPECT_EQ(screen_picture(98, 99, 117, 121), before);
    EXPECT_EQ(read_pixel(97, 99), 9);
    EXPECT_EQ(read_pixel(118, 121), 9);

    // Elsewhere, and partly off the screen: the visible part lands, the rest is dropped.
    restore_rect(630, 470, saved);
    // Ten columns and ten rows fit between (630,470) and the screen's corner, so they must equal
    // the top left 10 by 10 pixels of the saved area, which was put back at its old place above.
    EXPECT_EQ(screen_picture(630, 470, 639, 479), screen_picture(98, 99, 107, 108));
}

TEST(Palette, ChannelsAreThirdsOfTheSixBitValue) {
    ASSERT_TRUE(graphics_mode());
    const uint32_t standard[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                   0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int n = 0; n < 16; ++n) EXPECT_EQ(palette_rgb(n), standard[n]) << n;

    struct EntryCase {
        int value;
        uint32_t rgb;
    };
    // The low three bits add 0xAA to blue, green and red in that order, and the next three add
    // 0x55 to the same channels. 42 is 0x20 + 0x08 + 0x02: red 0x55, blue 0x55, green 0xAA, so
    // 0x55AA55.
    const std::vector<EntryCase> cases = {
        {67, 0x00AAAA},  // higher bits ignored: 3
        {42, 0x55AA55},  // r G b: the status bar's muted green
        {0x20, 0x550000}, {0x04, 0xAA0000}, {0x24, 0xFF0000},
        {0x10, 0x005500}, {0x08, 0x000055}, {0x3F, 0xFFFFFF},
    };
    for (const EntryCase& c : cases) {
        set_palette_entry(3, c.value);
        EXPECT_EQ(palette_rgb(3), c.rgb) << c.value;
    }
    ASSERT_TRUE(graphics_mode());
    EXPECT_EQ(palette_rgb(3), 0x00AAAAu);
}

TEST(Palette, TheFrameConvertsThroughThePalette) {
    ASSERT_TRUE(graphics_mode());
    set_fill(6);
    fill_bar(0, 0, 0, 0);
    set_palette_entry(11, 42);
    set_fill(11);
    fill_bar(639, 479, 639, 479);
    std::vector<uint32_t> rgb(screen_width * screen_height, 0xDEADBEEF);
    framebuffer_to_rgb(rgb.data());
    EXPECT_EQ(rgb.front(), 0xAA5500u);
    EXPECT_EQ(rgb[1], 0x000000u);
    EXPECT_EQ(rgb.back(), 0x55AA55u);
}

TEST(GraphicsState, GraphicsModeClearsTheScreenAndResetsTheDrawingState) {
    ASSERT_TRUE(graphics_mode());
    set_fill(4);
    fill_bar(0, 0, 639, 479);
    set_colour(2);
    set_line_style(LineStyle::dotted);
    set_text_justify(Justify::right);
    set_text_size(3);
    set_palette_entry(0, 63);
    ASSERT_TRUE(graphics_mode());
    EXPECT_EQ(palette_rgb(0), 0u);
    for (int i = 0; i < screen_width * screen_height; ++i) ASSERT_EQ(framebuffer_pixels()[i], 0) << i;
    // The start values are seen through drawing: a leftover colour 2 would give a "2", and a
    // dotted style would leave gaps after the second pixel.
    draw_line(0, 0, 3, 0);
    EXPECT_EQ(screen_picture(0, 0, 3, 0), Picture{"ffff"});
    // Left-justified, size 1: the top row of 'A' is "..###...".
    draw_text(0, 10, "A");
    // A leftover right justification would put the text left of column 0, off the screen, and size
    // 3 would widen the strokes.
    EXPECT_EQ(screen_picture(0, 10, 8, 10), Picture{"..fff...."});
}

TEST(GraphicsState, TheDirtyFlagFollowsChangesToThePicture) {
    ASSERT_TRUE(graphics_mode());
    clear_framebuffer_dirty();
    EXPECT_FALSE(framebuffer_dirty());
    EXPECT_EQ(read_pixel(5, 5), 0);
    (void)save_rect(0, 0, 10, 10);
    // This line lies wholly off the screen, so it changes no pixel and must leave the flag alone,
    // as the read and the save above must.
    draw_line(-5, -5, -1, -5);
    EXPECT_FALSE(framebuffer_dirty());
    draw_line(5, 5, 5, 5);
    EXPECT_TRUE(framebuffer_dirty());
    clear_framebuffer_dirty();
    // 67 gives entry 3 the colour it has already, since only the low six bits count, yet the flag
    // is expected.
    set_palette_entry(3, 67);
    EXPECT_TRUE(framebuffer_dirty());
    clear_framebuffer_dirty();
    screen_blank(1);
    EXPECT_TRUE(screen_blanked());
    screen_blank(0);
    EXPECT_FALSE(screen_blanked());
    EXPECT_TRUE(framebuffer_dirty());
}

TEST(GraphicsState, TheDirtyBoxBoundsEveryChangedPixel) {
    ASSERT_TRUE(graphics_mode());
    clear_framebuffer_dirty();
    EXPECT_TRUE(framebuffer_dirty_box().empty());
    // The bar covers columns 10 to 30 and rows 20 to 40 whatever the order of its corners; the
    // point at (5,45) then widens the box to the left and downwards only.
    fill_bar(30, 40, 10, 20);
    draw_line(5, 45, 5, 45);
    const ScreenBox box = framebuffer_dirty_box();
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.top, 20);
    EXPECT_EQ(box.right, 30);
    EXPECT_EQ(box.bottom, 45);
    clear_framebuffer_dirty();
    fill_bar(630, 470, 700, 500);  // clipped to the screen
    EXPECT_EQ(framebuffer_dirty_box().right, 639);
    EXPECT_EQ(framebuffer_dirty_box().bottom, 479);
    clear_framebuffer_dirty();
    // A palette entry can recolour pixels anywhere, so the box must span the full width though no
    // pixel was written.
    set_palette_entry(2, 7);
    EXPECT_EQ(framebuffer_dirty_box().left, 0);
    EXPECT_EQ(framebuffer_dirty_box().right, 639);
}
