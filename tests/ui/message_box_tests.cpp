/*
 * Drives the modal message box and the progress strip with scripted pointer polls, then checks the
 * screen pixel by pixel. A test sets the language and message code in the shared editor state,
 * runs the box through run_box, and reads back either the box still on screen or what its end left
 * behind. Text tests redraw the expected look with the drawing primitives, so the real pixels have
 * to be copied before that reference is drawn. The progress tests need no script, because
 * show_progress returns at once and clear_progress takes the strip away later.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/editor_state.h"
#include "platform/cp437.h"
#include "platform/graphics.h"
#include "platform/pointer.h"
#include "platform/pointer_testing.h"
#include "platform/process.h"
#include "platform/process_testing.h"
#include "support/scratch_dir.h"
#include "support/screen_compare.h"
#include "ui/main_screen.h"
#include "ui/message_box.h"

namespace {

// Each test starts on a freshly drawn main screen, so the box always has something beneath it.
class MessageBoxTest : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        draw_main_screen();
    }
};

// Runs the box with this script and reports whether it ended by itself
// (true) or was still waiting when the script ran out.
bool run_box(std::vector<PointerPoll> polls) {
    // Installing a script replaces the previous one, so scripted_polls_left afterwards speaks of
    // this run alone. A run that returns false has left the box drawn, which the tests of its look
    // depend on.
    use_scripted_pointer(std::move(polls));
    try {
        show_message_box();
    } catch (const ProcessEnded&) {
        return false;
    }
    return true;
}

// Both polls lie at the centre of the button, which spans 290 to 350 by 126 to 142: (290 + 350) /
// 2 = 320 and (126 + 142) / 2 = 134. They differ only in the button state, so click followed by up
// is one complete press and release.
constexpr PointerPoll up{0, 320, 134};
constexpr PointerPoll click{1, 320, 134};

// The text at (x, y) drawn with the primitives alone, 8 then 15, on the box's face.
std::vector<uint8_t> expected_text_on_face(int x, int y, const std::string& cp437_text) {
    // This draws over the rectangle the box's text occupies, so a caller must copy the box's own
    // pixels first. The colour 8 copy goes down before the colour 15 one, which lies one pixel
    // right and down and covers it where they overlap.
    graphics_mode();
    set_fill(3);
    fill_bar(201, 108, 439, 125);
    set_colour(8);
    draw_text(x, y, cp437_text);
    set_colour(15);
    draw_text(x + 1, y + 1, cp437_text);
    return screen_area(201, 108, 439, 125);
}

}  // namespace

// The x position is stored per case because it doesn't follow from the length alone. 22 characters
// of 8 pixels centred on 320 start at 320 - 22 * 4 = 232, as the first case does, but the 25
// characters of "Not enough Memory on HD !" would give 220 and are expected at 216.
struct MessageCase {
    int code;
    uint8_t english;
    const char* text;
    int x;
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the failing case, so it
// has to stay in the same namespace as MessageCase.
void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.code << (c.english == 1 ? " English" : " German"); }

class MessageTextTest : public MessageBoxTest, public ::testing::WithParamInterface<MessageCase> {};

// The text is checked twice: as the string message_text returns, and as pixels on the face, where
// a wrong position or colour shows too.
TEST_P(MessageTextTest, ShowsTheCodesTextWhereItStands) {
    const MessageCase& c = GetParam();
    editor.english = c.english;
    EXPECT_EQ(message_text(c.code), cp437(c.text));
    editor.message_code = static_cast<uint8_t>(c.code);
    // Held on the button when the script ends: the box is still on screen.
    EXPECT_FALSE(run_box({click, click}));
    // The copy must come before the next line, whose reference drawing overwrites the same
    // rectangle.
    const std::vector<uint8_t> shown = screen_area(201, 108, 439, 125);
    EXPECT_EQ(shown, expected_text_on_face(c.x, 113, cp437(c.text)));
}

// The last three cases have no message text: no message, an unknown code and a progress code. The
// box still opens for them with a bare face, and since an empty string draws nothing, their x of 0
// has no effect.
INSTANTIATE_TEST_SUITE_P(
    Codes, MessageTextTest,
    ::testing::Values(MessageCase{message_missing_buffer, 1, "Buffer not available !", 232},
                      MessageCase{message_missing_buffer, 0, "Puffer nicht vorhanden !", 224},
                      MessageCase{message_disk_full, 1, "Not enough Memory on HD !", 216},
                      MessageCase{message_disk_full, 0, "Plattenspeicher zu klein !", 216},
                      MessageCase{message_packed_file, 1, "Do not load packed Files !", 216},
                      MessageCase{message_packed_file, 0, "Keine gepackten Files laden!", 208},
                      MessageCase{message_not_voice_file, 1, "File is not org. Voc File !", 208},
                      MessageCase{message_not_voice_file, 0, "Achtung kein org. Voc File !", 208},
                      MessageCase{message_too_long, 1, "Sample would be too long !", 216},
                      MessageCase{message_too_long, 0, "Sample würde zu lang !", 232},
                      MessageCase{message_packing_impossible, 1, "Packen not more possible !", 216},
                      MessageCase{message_packing_impossible, 0, "Packen nicht mehr möglich !", 216},
                      MessageCase{message_save_failed, 1, "File could not be saved !", 220},
                      MessageCase{message_save_failed, 0, "File nicht gespeichert !", 224},
                      MessageCase{message_work_files, 1, "Cannot write the work files !", 204},
                      MessageCase{message_work_files, 0, "Arbeitsdateien unschreibbar !", 204},
                      MessageCase{message_unreadable, 1, "File could not be read !", 224},
                      MessageCase{message_unreadable, 0, "File nicht lesbar !", 244},
                      MessageCase{message_work_files_unreadable, 1, "Cannot read the work files !", 208},
                      MessageCase{message_work_files_unreadable, 0, "Arbeitsdateien unlesbar !", 220},
                      MessageCase{message_no_capture_device, 1, "No capture device found !", 220},
                      MessageCase{message_no_capture_device, 0, "Kein Aufnahmegerät da !", 228},
                      MessageCase{message_file_missing, 1, "File not found !", 256},
                      MessageCase{message_file_missing, 0, "File nicht gefunden !", 236},
                      MessageCase{message_none, 1, "", 0}, MessageCase{99, 0, "", 0},
                      MessageCase{progress_read_in, 1, "", 0}));

// The pattern makes a pixel that isn't put back stand out, which a plain background could hide.
// The script has exactly the polls one press needs; a box that ended on the press instead of the
// release would leave two of them unread.
TEST_F(MessageBoxTest, RestoresTheScreenUnderItAndClearsTheCode) {
    fill_screen_with_pattern();
    const std::vector<uint8_t> before = whole_screen();
    editor.message_code = message_disk_full;
    EXPECT_TRUE(run_box({up, click, click, up}));
    EXPECT_EQ(scripted_polls_left(), 0);
    EXPECT_EQ(whole_screen(), before);
    EXPECT_EQ(editor.message_code, message_none);
}

// The presses lie one pixel outside each edge of the button (289 and 351 across, 125 and 143
// down), then on the message area, then on the button itself with button states 2 and 3.
TEST_F(MessageBoxTest, IgnoresPressesOutsideItsButton) {
    editor.message_code = message_missing_buffer;
    // Each of these would end the box early if it were taken for the button:
    // the release that follows it is there in the script.
    const std::vector<PointerPoll> ignored = {
        {1, 289, 134}, {0, 289, 134}, {1, 351, 134}, {0, 351, 134}, {1, 320, 125}, {0, 320, 125},
        {1, 320, 143}, {0, 320, 143}, {1, 210, 115}, {0, 210, 115}, {2, 320, 134}, {0, 320, 134},
        {3, 320, 134}, {0, 320, 134},
    };
    std::vector<PointerPoll> script = ignored;
    script.push_back(click);
    script.push_back(up);
    EXPECT_TRUE(run_box(script));
    // Nothing left over proves that the box outlived all seven ignored pairs and ended on the
    // final release. The return value alone would also be true after an early end.
    EXPECT_EQ(scripted_polls_left(), 0);
}

// The button's bounds are inclusive, so all four corner pixels belong to it.
TEST_F(MessageBoxTest, TakesAPressOnTheButtonsEdgePixels) {
    for (const PointerPoll& corner :
         {PointerPoll{1, 290, 126}, PointerPoll{1, 350, 126}, PointerPoll{1, 290, 142}, PointerPoll{1, 350, 142}}) {
        editor.message_code = message_packed_file;
        EXPECT_TRUE(run_box({corner, up, click, up}));
        // Two polls left means the corner press and its release ended the box. Had the corner been
        // ignored, the spare click would have ended it instead, with run_box still true but
        // nothing left.
        EXPECT_EQ(scripted_polls_left(), 2) << "(" << corner.x << "," << corner.y << ")";
    }
}

TEST_F(MessageBoxTest, HeldButtonShowsThePressedLookUntilRelease) {
    for (const uint8_t english : {uint8_t{1}, uint8_t{0}}) {
        // The previous pass finished by drawing its reference over the screen, so the second
        // language needs the main screen again.
        draw_main_screen();
        editor.english = english;
        editor.message_code = message_not_voice_file;
        EXPECT_FALSE(run_box({click, click, click}));
        // Pressed: the light edge is gone, a dark one is drawn, the label moved.
        EXPECT_EQ(count_colour(291, 127, 349, 127, 8), 59);
        // Column 291 is dark over rows 127 to 141, which is 15 pixels, just as the row above it is
        // 59 pixels from 291 to 349.
        EXPECT_EQ(count_colour(291, 127, 291, 141, 8), 15);
        EXPECT_EQ(count_colour(292, 128, 348, 128, 15), 0);
        const std::string label = english == 1 ? "OK" : "WEITER";
        // Both labels are centred on 320: two characters start at 320 - 8 = 312, six at 320 - 24 =
        // 296. The pressed label is then drawn from one pixel further right.
        const int label_x = english == 1 ? 312 : 296;
        const std::vector<uint8_t> pressed = screen_area(292, 128, 348, 140);
        graphics_mode();
        set_fill(7);
        fill_bar(292, 128, 349, 141);
        set_colour(8);
        draw_text(label_x + 1, 131, label);
        set_colour(15);
        draw_text(label_x + 2, 132, label);
        EXPECT_EQ(pressed, screen_area(292, 128, 348, 140)) << label;
    }
}

// A single idle poll is enough to have the box drawn and left standing. The expected counts are
// whole edges: 200 to 440 is 241 pixels, 107 to 147 is 41, so one gap in the frame fails the test.
TEST_F(MessageBoxTest, RaisedButtonAndFrameBeforeAPress) {
    editor.english = 1;
    editor.message_code = message_missing_buffer;
    EXPECT_FALSE(run_box({up}));
    EXPECT_EQ(pixel_at(200, 107), 15);
    EXPECT_EQ(pixel_at(300, 110), 3);
    EXPECT_EQ(count_colour(200, 147, 440, 147, 8), 241);
    EXPECT_EQ(count_colour(440, 107, 440, 147, 8), 41);
    EXPECT_EQ(count_colour(291, 127, 349, 127, 15), 59);
    EXPECT_EQ(count_colour(292, 141, 349, 141, 8), 58);
    EXPECT_EQ(pixel_at(290, 126), 0);
    EXPECT_EQ(pixel_at(350, 142), 0);
    EXPECT_GT(count_colour(312, 130, 329, 138, 15), 0);
}

// There is no x here, unlike in MessageCase, because the strip's text is centred by its length.
struct ProgressCase {
    int code;
    uint8_t english;
    const char* text;
};

void PrintTo(const ProgressCase& c, std::ostream* out) { *out << c.code << (c.english == 1 ? " English" : " German"); }

class ProgressTextTest : public MessageBoxTest, public ::testing::WithParamInterface<ProgressCase> {};

// Every buffer number is different, so a text that took the wrong field would show the wrong
// digits. The numbers also cover the padding to three places: 5 becomes 005, 12 becomes 012, 999
// stays as it is.
TEST_P(ProgressTextTest, FormatsTheCodesText) {
    const ProgressCase& c = GetParam();
    editor.english = c.english;
    editor.read_buffer = 5;
    editor.overwrite_buffer = 12;
    editor.save_buffer = 999;
    editor.insert_buffer = 7;
    editor.append_buffer = 100;
    editor.mix_buffer = 42;
    editor.file_name = "möwe.voc";
    // The whole expected string is converted to code page 437, so the ö of the file name has to
    // come out converted as well, not only the fixed words around it.
    EXPECT_EQ(progress_text(c.code), cp437(c.text));
}

// German has its own text per operation, while the English cases all expect the same waiting text.
// Codes that aren't progress codes give an empty string in either language.
INSTANTIATE_TEST_SUITE_P(
    Codes, ProgressTextTest,
    ::testing::Values(ProgressCase{progress_read_in, 0, "Daten werden in Puffer 005 eingelesen."},
                      ProgressCase{progress_paste, 0, "Daten werden mit Puffer 012 überschrieben."},
                      ProgressCase{progress_save_buffer, 0, "Speichere Puffer mit Namen: PUFF_999.VOC"},
                      ProgressCase{progress_hall, 0, "Bitte warten... ( Make Hall )"},
                      ProgressCase{progress_echo, 0, "Bitte warten... ( Make Echo )"},
                      ProgressCase{progress_room, 0, "Bitte warten... ( Make Raumklang )"},
                      ProgressCase{progress_silence, 0, "Ausschnitt wird geglättet."},
                      ProgressCase{progress_delete, 0, "Ausschnitt wird entfernt."},
                      ProgressCase{progress_volume_up, 0, "Daten werden lauter gemacht."},
                      ProgressCase{progress_volume_down, 0, "Daten werden leiser gemacht."},
                      ProgressCase{progress_fade_in, 0, "Daten werden eingeblendet."},
                      ProgressCase{progress_fade_out, 0, "Daten werden ausgeblendet."},
                      ProgressCase{progress_speed_down, 0, "Daten werden langsamer gemacht."},
                      ProgressCase{progress_speed_up, 0, "Daten werden schneller gemacht."},
                      ProgressCase{progress_reverse, 0, "Bitte warten... drehe Daten ( Rückwärts )"},
                      ProgressCase{progress_noise_filter, 0, "Daten werden gefiltert."},
                      ProgressCase{progress_pack, 0, "Daten werden gepackt."},
                      ProgressCase{progress_insert, 0, "Puffer 007 wird eingefügt."},
                      ProgressCase{progress_merge, 0, "Puffer 100 wird angefügt."},
                      ProgressCase{progress_mix, 0, "Daten werden mit Puffer 042 gemixt."},
                      ProgressCase{progress_save_file, 0, "File: möwe.voc wird gespeichert."},
                      ProgressCase{progress_preparing_play, 0, "Daten werden zum Hören vorbereitet."},
                      ProgressCase{progress_loading, 0, "File: möwe.voc wird geladen."},
                      ProgressCase{progress_converting, 0, "File: möwe.voc wird umgewandelt."},
                      ProgressCase{progress_converting, 1, "Please Wait..."},
                      ProgressCase{progress_read_in, 1, "Please Wait..."},
                      ProgressCase{progress_reverse, 1, "Please Wait..."},
                      ProgressCase{progress_save_file, 1, "Please Wait..."},
                      ProgressCase{progress_preparing_play, 1, "Please Wait..."},
                      ProgressCase{progress_loading, 1, "Please Wait..."}, ProgressCase{99, 0, ""},
                      ProgressCase{255, 1, ""}, ProgressCase{message_none, 0, ""}));

TEST_F(MessageBoxTest, ProgressStripShowsTheTextCentredAndKeepsThePointerHidden) {
    editor.message_code = message_disk_full;
    show_progress(progress_pack);
    EXPECT_EQ(editor.message_code, message_disk_full) << "an operation's result is not the strip's";
    EXPECT_FALSE(pointer_visible());
    // Columns 0 and 639 lie outside the bar, which runs from 1 to 638, so a bar drawn one pixel
    // too wide is caught too.
    const std::vector<uint8_t> strip = screen_area(0, 271, 639, 281);

    const std::string text = cp437("Daten werden gepackt.");
    // The length is taken after the conversion, when each character is one byte and 8 pixels wide.
    // Here 21 characters give 320 - 84 = 236.
    const int left = 320 - static_cast<int>(text.size()) * 4;
    graphics_mode();
    set_colour(15);
    set_fill(3);
    outlined_bar(1, 271, 638, 281);
    set_colour(8);
    draw_text(left, 272, text);
    set_colour(15);
    draw_text(left + 1, 273, text);
    EXPECT_EQ(strip, screen_area(0, 271, 639, 281));
}

// Text drawn while the strip is up must still start at its own x, so the glyph is looked for in
// its 8 by 8 cell at the left edge. Clearing blanks the full width of rows 271 to 281 and brings
// back the pointer that show_progress hid.
TEST_F(MessageBoxTest, ProgressLeavesLeftJustificationAndClearBlanksTheStrip) {
    editor.english = 1;
    show_progress(progress_echo);
    set_colour(9);
    draw_text(0, 400, "x");
    EXPECT_GT(count_colour(0, 400, 7, 407, 9), 0);
    clear_progress();
    EXPECT_EQ(count_colour(0, 271, 639, 281, 0), 640 * 11);
    EXPECT_TRUE(pointer_visible());
}

TEST_F(MessageBoxTest, UnknownProgressCodeShowsAnEmptyStrip) {
    show_progress(static_cast<MessageCode>(99));
    // This is the inside of the bar without its outline, columns 2 to 637 and rows 272 to 280. A
    // single glyph pixel would lower the count.
    EXPECT_EQ(count_colour(2, 272, 637, 280, 3), 636 * 9);
    EXPECT_EQ(editor.message_code, message_none);
    clear_progress();
}
