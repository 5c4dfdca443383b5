/*
 * Checks what the main screen draws and what drawing it does to the global `editor` state. Apart
 * from the test of the square table, the tests follow one path: set fields of `editor`, call
 * `draw_main_screen`, then read back pixels, palette, pointer or `editor` itself. Fields must be
 * set before the draw, which reads some of them, such as the language, and overwrites others, such
 * as the toggles. Broad changes in looks are caught by golden images, while the pixel tests pin
 * down single rules and say where one is broken.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/control_table.h"
#include "core/editor_state.h"
#include "platform/graphics.h"
#include "platform/pointer.h"
#include "support/scratch_dir.h"
#include "support/screen_compare.h"
#include "ui/main_screen.h"
#include "ui/main_screen_layout.h"

namespace {

// Adds nothing to the scratch directory fixture. The suites with parameters derive from it,
// because `GetParam` works only in a fixture that also has `WithParamInterface`.
class MainScreenTest : public ScratchDirTest {};

// Corners in screen pixels, both ends included, so x1 == x2 is one pixel wide.
struct Rect {
    int x1, y1, x2, y2;
};

bool inside(const Rect& r, int x, int y) { return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2; }

// The look of a box's upper-left corner: raised boxes have a light bevel,
// pressed ones a dark edge and the face colour where the bevel was.
bool looks_pressed(int x1, int y1) {
    // For the square at (105, 375) this reads (106, 376) as 8, then (107, 377) and (109, 379) as
    // 7. The first sample must be 15 in a raised box, so no box can pass both checks, though a box
    // drawn wrongly may fail both.
    return pixel_at(x1 + 1, y1 + 1) == 8 && pixel_at(x1 + 2, y1 + 2) == 7 && pixel_at(x1 + 4, y1 + 4) == 7;
}
bool looks_raised(int x1, int y1) {
    // The third sample lies further down the left edge, so a light corner alone is not enough: the
    // bevel has to run down the side.
    return pixel_at(x1 + 1, y1 + 1) == 15 && pixel_at(x1 + 2, y1 + 2) == 15 && pixel_at(x1 + 1, y1 + 4) == 15;
}

}  // namespace

// Squares stand 15 pixels apart down a column, so index 38, seven below index 31, starts at 360 +
// 7 * 15 = 465. The cases take the ends of the runs, where an error in the numbering shows: 55 to
// 64 run down from y = 330, but 65 and 66 sit above them in the same column.
TEST_F(MainScreenTest, SquaresSitWhereTheirCaptionIndexSays) {
    struct Case {
        int index;
        Rect box;
    };
    for (const Case& c : {Case{31, {105, 360, 120, 375}}, Case{38, {105, 465, 120, 480}},
                          Case{39, {225, 360, 240, 375}}, Case{47, {345, 360, 360, 375}},
                          Case{50, {345, 405, 360, 420}}, Case{51, {345, 420, 360, 435}},
                          Case{54, {345, 465, 360, 480}}, Case{55, {465, 330, 480, 345}},
                          Case{64, {465, 465, 480, 480}}, Case{65, {465, 300, 480, 315}},
                          Case{66, {465, 315, 480, 330}}, Case{67, {585, 390, 600, 405}},
                          Case{68, {585, 405, 600, 420}}, Case{69, {585, 420, 600, 435}},
                          Case{72, {585, 465, 600, 480}}}) {
        const ScreenRect box = square_box(c.index);
        EXPECT_EQ(box.x1, c.box.x1) << c.index;
        EXPECT_EQ(box.y1, c.box.y1) << c.index;
        EXPECT_EQ(box.x2, c.box.x2) << c.index;
        EXPECT_EQ(box.y2, c.box.y2) << c.index;
    }
    // An index just outside the range yields a box with x2 == 0, which no real square has, as each
    // ends well to the right of column 0.
    EXPECT_EQ(square_box(first_square_index - 1).x2, 0);
    EXPECT_EQ(square_box(last_square_index + 1).x2, 0);
}

TEST_F(MainScreenTest, OnlyTheLowerSquaresOfTheTogglePairsStartPressed) {
    editor.english = 1;
    draw_main_screen();
    // Upper-left corners, looked up by exact match. An entry takes effect only if the same corner
    // is also in `squares` below; each corner there that is missing here must look raised.
    const std::vector<std::pair<int, int>> pressed = {
        {105, 375}, {105, 405}, {105, 435}, {105, 465}, {225, 375}, {225, 405}, {225, 435},
        {225, 465}, {345, 375}, {345, 405}, {585, 435}, {585, 465}, {624, 345}};
    std::vector<std::pair<int, int>> squares;
    for (int index = 31; index <= 72; ++index) squares.emplace_back(square_box(index).x1, square_box(index).y1);
    // These corners are not taken from `square_box`, so they are listed by hand.
    for (const std::pair<int, int>& corner :
         {std::pair{480, 315}, std::pair{545, 315}, std::pair{560, 315}, std::pair{624, 315}, std::pair{624, 330},
          std::pair{624, 345}}) {
        squares.push_back(corner);
    }
    for (const auto& [x, y] : squares) {
        const bool expected = std::find(pressed.begin(), pressed.end(), std::pair{x, y}) != pressed.end();
        if (expected) {
            EXPECT_TRUE(looks_pressed(x, y)) << "square at (" << x << "," << y << ") should be pressed";
        } else {
            EXPECT_TRUE(looks_raised(x, y)) << "square at (" << x << "," << y << ") should be raised";
        }
    }
    // The large buttons have no pressed state at the start, so all six must be raised.
    for (const Control control :
         {Control::show_full, Control::pack, Control::load, Control::save, Control::setup, Control::exit}) {
        const ScreenRect box = control_box(control);
        EXPECT_TRUE(looks_raised(box.x1, box.y1)) << "(" << box.x1 << "," << box.y1 << ")";
    }
}

// Each field starts with a value other than the expected one, so the test passes only if the draw
// itself writes it.
TEST_F(MainScreenTest, ResetsTogglesAndBufferNumbers) {
    editor.hall_whole = 1;
    editor.show_seconds = 1;
    editor.save_format = 1;
    editor.read_buffer = 17;
    editor.record_buffer = 999;
    draw_main_screen();
    EXPECT_EQ(editor.hall_whole, 0);
    EXPECT_EQ(editor.show_seconds, 0);
    EXPECT_EQ(editor.save_format, 0);
    EXPECT_EQ(editor.read_buffer, 1);
    EXPECT_EQ(editor.record_buffer, 1);
}

TEST_F(MainScreenTest, ReadoutsShowTheStateInBytes) {
    draw_main_screen();
    EXPECT_EQ(editor.length_text, "00000000 Byte");
    EXPECT_EQ(editor.mark1_text, "000");
    EXPECT_EQ(editor.mark2_text, "000");

    editor.sample_count = 12345;
    editor.mark2_x = 639;
    // The draw clears this flag before the readouts are made, so the length still comes out in
    // bytes, padded to eight digits: 12345 gives "00012345 Byte".
    editor.show_seconds = 1;
    editor.sample_rate = 11000;
    draw_main_screen();
    EXPECT_EQ(editor.length_text, "00012345 Byte");
    EXPECT_EQ(editor.mark2_text, "639");
}

TEST_F(MainScreenTest, SetsThePaletteAndEndsUnblankedWithSolidLines) {
    draw_main_screen();
    EXPECT_EQ(palette_rgb(3), 0x00AAAAu);
    EXPECT_EQ(palette_rgb(11), 0x55AA55u);
    EXPECT_FALSE(screen_blanked());
    // A line from x = 10 to 20 covers 11 pixels, both ends included. A dashed style left over from
    // the draw would leave gaps and lower the count; a thick one would spill into rows 9 and 11
    // and raise it.
    set_colour(9);
    draw_line(10, 10, 20, 10);
    EXPECT_EQ(count_colour(10, 9, 20, 11, 9), 11);
}

// `count_colour` includes both corners, so rows 261 to 263 make three full rows of 640 pixels and
// rows 271 to 281 make eleven. In row 128 exactly half of the pixels have colour 14.
TEST_F(MainScreenTest, AreasAboveTheButtonField) {
    draw_main_screen();
    EXPECT_EQ(count_colour(0, 256, 639, 256, 1), 640);
    EXPECT_EQ(count_colour(0, 261, 639, 263, 2), 640 * 3);
    EXPECT_EQ(count_colour(0, 271, 639, 281, 0), 640 * 11);
    EXPECT_EQ(count_colour(0, 128, 639, 128, 14), 320);
    EXPECT_EQ(pixel_at(1, 285), 15);
    EXPECT_EQ(pixel_at(100, 292), 11);
    EXPECT_EQ(pixel_at(400, 297), 3);
    EXPECT_EQ(pixel_at(638, 299), 15);
}

// One setting of `plain_colours` and whether the captions should then keep their colours.
struct ColourCase {
    uint8_t plain_colours;
    bool coloured;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// `ColourCase`. The `int{}` makes the number print as digits; a `uint8_t` would go out as a
// character.
void PrintTo(const ColourCase& c, std::ostream* out) { *out << "plain_colours " << int{c.plain_colours}; }

class CaptionColourTest : public MainScreenTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(CaptionColourTest, PlainColoursTakeTheColourOutOfTheCaptions) {
    editor.plain_colours = GetParam().plain_colours;
    draw_main_screen();
    struct Group {
        ScreenRect box;
        int colour;
    };
    for (const Group& group : {Group{control_box(Control::hall), 1}, Group{control_box(Control::filter), 1},
                               Group{control_box(Control::read_in), 4}, Group{control_box(Control::mix), 4},
                               Group{control_box(Control::load), 6}, Group{control_box(Control::save), 6}}) {
        // Counts over the whole box, so the check does not depend on where the letters fall.
        const int count = count_colour(group.box.x1, group.box.y1, group.box.x2, group.box.y2, group.colour);
        if (GetParam().coloured) {
            EXPECT_GT(count, 0) << "colour " << group.colour << " at (" << group.box.x1 << "," << group.box.y1 << ")";
        } else {
            EXPECT_EQ(count, 0) << "colour " << group.colour << " at (" << group.box.x1 << "," << group.box.y1 << ")";
        }
    }
    // The groups above cover only six buttons; in plain mode the three colours must be gone from
    // the entire field, from row 285 to the bottom.
    if (!GetParam().coloured) {
        for (int c : {1, 4, 6}) EXPECT_EQ(count_colour(0, 285, 639, 479, c), 0) << "colour " << c;
    }
}

// The value 2 shows that only 1 takes the colours out, not just any value other than zero.
INSTANTIATE_TEST_SUITE_P(Modes, CaptionColourTest,
                         ::testing::Values(ColourCase{0, true}, ColourCase{1, false}, ColourCase{2, true}));

TEST_F(MainScreenTest, LanguagesDifferOnlyInTheirTexts) {
    editor.english = 1;
    draw_main_screen();
    // Kept as a copy, since the second draw replaces the picture.
    const std::vector<uint8_t> english = whole_screen();
    editor.english = 0;
    draw_main_screen();
    const std::vector<uint8_t> german = whole_screen();

    // Captions lie inside their boxes' faces; the panel headings and the
    // EXIT/ENDE letters in their own rows.
    std::vector<Rect> text_areas = {{483, 302, 637, 314},
                                    {483, 332, 622, 344},
                                    {603, 423, 636, 477},
                                    {undo_field.x1 + 1, undo_field.y1 + 1, undo_field.x2 - 1, undo_field.y2 - 1},
                                    {redo_field.x1 + 1, redo_field.y1 + 1, redo_field.x2 - 1, redo_field.y2 - 1}};
    for (const Control control :
         {Control::show_full, Control::show_part, Control::soundless, Control::delete_part, Control::speed_down,
          Control::speed_up, Control::hall, Control::echo, Control::room, Control::play, Control::volume_up,
          Control::volume_down, Control::fade_in, Control::fade_out, Control::reverse, Control::filter,
          Control::read_in, Control::play_buffer, Control::record, Control::save_buffer, Control::insert,
          Control::paste, Control::merge, Control::mix, Control::load, Control::save}) {
        const ScreenRect box = control_box(control);
        // Leaves out the border, three pixels at the left and top and two at the right and bottom,
        // so a bevel that changed with the language would fail the test.
        text_areas.push_back({box.x1 + 3, box.y1 + 3, box.x2 - 2, box.y2 - 2});
    }
    // Counts the differing pixels in each text area, with the same index as `text_areas`.
    std::vector<int> changes(text_areas.size(), 0);
    for (int y = 0; y < screen_height; ++y) {
        for (int x = 0; x < screen_width; ++x) {
            // Pixels are stored row by row: at a width of 640, (483, 302) is at 302 * 640 + 483 =
            // 193763.
            const std::size_t i = static_cast<std::size_t>(y * screen_width + x);
            if (english[i] == german[i]) continue;
            bool in_text = false;
            for (std::size_t a = 0; a < text_areas.size(); ++a) {
                if (inside(text_areas[a], x, y)) {
                    in_text = true;
                    ++changes[a];
                }
            }
            // Stops at the first stray pixel, as a shifted picture would otherwise report
            // thousands.
            ASSERT_TRUE(in_text) << "the languages differ at (" << x << "," << y << ")";
        }
    }
    // These indexes rely on the order of the first five entries of `text_areas`, so new areas
    // belong after them. The button areas may differ but need not, since a caption can read the
    // same in both languages.
    EXPECT_GT(changes[0], 0) << "mark heading";
    EXPECT_GT(changes[1], 0) << "length label";
    EXPECT_GT(changes[2], 0) << "EXIT / ENDE";
    EXPECT_GT(changes[3], 0) << "Undo / Zurück";
    EXPECT_GT(changes[4], 0) << "Redo / Vor";
}
// The two assertions establish that the pointer is there and hidden, so its being visible
// afterwards must come from the draw.
TEST_F(MainScreenTest, LeavesThePointerShownAfterAReset) {
    ASSERT_NE(pointer_reset(), 0);
    ASSERT_FALSE(pointer_visible());
    draw_main_screen();
    EXPECT_TRUE(pointer_visible());
}

// `name` serves both as the name of the golden image and as the suffix of the test name, so it
// must be unique and hold only letters, digits and underscores.
struct GoldenCase {
    const char* name;
    uint8_t english;
    uint8_t plain_colours;
};

void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }

class MainScreenGoldenTest : public MainScreenTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(MainScreenGoldenTest, LooksPixelForPixelAsTheGoldenImage) {
    editor.english = GetParam().english;
    editor.plain_colours = GetParam().plain_colours;
    draw_main_screen();
    EXPECT_TRUE(screen_matches_golden(golden_path("ui", GetParam().name)));
}

// Without the lambda the tests would be numbered 0, 1 and 2 instead of bearing the names of their
// images.
INSTANTIATE_TEST_SUITE_P(Screens, MainScreenGoldenTest,
                         ::testing::Values(GoldenCase{"main_screen_english", 1, 0},
                                           GoldenCase{"main_screen_german", 0, 0},
                                           GoldenCase{"main_screen_plain", 1, 1}),
                         [](const ::testing::TestParamInfo<GoldenCase>& param_info) { return std::string(param_info.param.name); });

struct HistoryCase {
    const char* name;
    uint8_t english;
};

void PrintTo(const HistoryCase& c, std::ostream* out) { *out << c.name; }

class HistoryFieldsGoldenTest : public MainScreenTest, public ::testing::WithParamInterface<HistoryCase> {};

// Both fields with something to take back; the main screen's own goldens
// show them greyed, as it starts.
TEST_P(HistoryFieldsGoldenTest, AvailableTheyLookAsTheirGoldenImage) {
    editor.english = GetParam().english;
    draw_main_screen();
    // Has to follow the main screen, which draws both fields greyed and would cover this.
    draw_history_fields(true, true);
    EXPECT_TRUE(screen_matches_golden(golden_path("ui", GetParam().name)));
}

INSTANTIATE_TEST_SUITE_P(Languages, HistoryFieldsGoldenTest,
                         ::testing::Values(HistoryCase{"main_screen_history_english", 1},
                                           HistoryCase{"main_screen_history_german", 0}),
                         [](const ::testing::TestParamInfo<HistoryCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// Each field shows its own state, and nothing outside the two fields
// changes with them.
TEST_F(MainScreenTest, EachHistoryFieldShowsItsOwnStateAndTouchesNothingElse) {
    const auto field_pixels = [](const ScreenRect& box) { return screen_area(box.x1, box.y1, box.x2, box.y2); };
    for (const uint8_t english : {uint8_t{1}, uint8_t{0}}) {
        editor.english = english;
        draw_main_screen();
        const std::vector<uint8_t> greyed = whole_screen();
        const std::vector<uint8_t> undo_greyed = field_pixels(undo_field);
        const std::vector<uint8_t> redo_greyed = field_pixels(redo_field);
        draw_history_fields(true, true);
        const std::vector<uint8_t> undo_available = field_pixels(undo_field);
        const std::vector<uint8_t> redo_available = field_pixels(redo_field);
        // Proves that the two states look different; otherwise the comparisons below would hold
        // even if nothing were drawn.
        EXPECT_NE(undo_available, undo_greyed);
        EXPECT_NE(redo_available, redo_greyed);
        const std::vector<uint8_t> available = whole_screen();
        for (int y = 0; y < screen_height; ++y) {
            for (int x = 0; x < screen_width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * screen_width + x);
                if (available[i] == greyed[i]) continue;
                // One rectangle spans both fields, which relies on undo lying above or to the left
                // of redo.
                const bool in_fields = inside({undo_field.x1, undo_field.y1, redo_field.x2, redo_field.y2}, x, y);
                EXPECT_TRUE(in_fields) << "(" << x << "," << y << ")";
            }
        }
        // The mixed states would expose swapped arguments or one flag governing both fields.
        draw_history_fields(true, false);
        EXPECT_EQ(field_pixels(undo_field), undo_available);
        EXPECT_EQ(field_pixels(redo_field), redo_greyed);
        draw_history_fields(false, true);
        EXPECT_EQ(field_pixels(undo_field), undo_greyed);
        EXPECT_EQ(field_pixels(redo_field), redo_available);
        draw_history_fields(false, false);
        // Greying the fields again must restore the first picture exactly, with no remains of the
        // available look.
        EXPECT_EQ(whole_screen(), greyed);
    }
}
