// File Save and Save Buffer through clicks on the main screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/control_table.h"
#include "core/editor_state.h"
#include "platform/disk.h"
#include "platform/graphics.h"
#include "sound/loading.h"
#include "support/app_session.h"
#include "support/scratch_dir.h"
#include "support/screen_compare.h"
#include "support/work_area.h"
#include "ui/readouts.h"

namespace {

class SaveButtonsTest : public ScratchDirTest {};

// Joins two scripts end to end, so that one run of the main loop takes the first click and its
// release before the second click begins.
std::vector<PointerPoll> concat(std::vector<PointerPoll> a, const std::vector<PointerPoll>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The samples a voice file holds, read back through the loading flow.
std::vector<uint8_t> samples_of(const std::string& path) {
    // Loading works on the global editor state and overwrites fields such as the path, so the
    // whole struct is copied here and put back before returning. The caller's checks on its fields
    // then still see what the save left.
    const EditorState kept = editor;
    editor.file_path = path;
    // Format 0 reads the file as a voice file. A test that had switched the load format to 1 would
    // otherwise have it read as raw SAM bytes.
    editor.load_format = 0;
    EXPECT_TRUE(run_loading_flow()) << path;
    std::vector<uint8_t> samples = work_area_samples();
    editor = kept;
    return samples;
}

}  // namespace

TEST_F(SaveButtonsTest, FileSaveWritesTheWorkAreaOverTheLoadedFile) {
    const std::vector<uint8_t> samples = ramp(20000);
    // The old file holds three other samples, so reading back all 20000 proves that the save
    // replaced it.
    write_file_bytes("song.voc", voice_file_bytes({1, 2, 3}));
    enter_main_screen(samples);
    editor.file_path = dir + "/song.voc";
    editor.file_name = "song.voc";

    EXPECT_FALSE(run_main_loop(click_box(control_box(Control::save))));

    EXPECT_EQ(editor.message_code, message_none);
    EXPECT_EQ(samples_of(dir + "/song.voc"), samples);
    EXPECT_EQ(work_area_samples(), samples) << "saving leaves the work area as it was";
}

TEST_F(SaveButtonsTest, FileSaveWithTheSecondFormatWritesSamFile) {
    // The values sit at both ends and on either side of the middle, where a wrong conversion
    // shows. The SAM file holds each one moved by 128 modulo 256: 0 becomes 128, 127 becomes 255,
    // 128 wraps to 0 and 255 becomes 127.
    const std::vector<uint8_t> samples = {0, 127, 128, 255};
    enter_main_screen(samples);
    editor.file_path = dir + "/song.voc";
    editor.file_name = "song.voc";
    // The save-format toggle's up square, then File Save.
    const ScreenRect up_square{585, 450, 600, 465};

    EXPECT_FALSE(run_main_loop(concat(click_box(up_square), click_box(control_box(Control::save)))));

    EXPECT_EQ(editor.save_format, 1);
    EXPECT_EQ(read_file_bytes("song.sam"), (std::vector<uint8_t>{128, 255, 0, 127}));
    // The path still ends in .voc, but the chosen format decides the extension, so no voice file
    // may appear beside the SAM file.
    EXPECT_FALSE(file_exists("song.voc"));
}

// After a converted load the file written is another than the loaded one,
// and the name field shows it.
TEST_F(SaveButtonsTest, FileSaveAfterAConvertedLoadShowsTheSavedName) {
    const std::vector<uint8_t> samples = ramp(3000);
    // These four bytes are no voice file. They occupy the name the converted save would take
    // first, so the save has to step aside to take-2.VOC and leave them unchanged.
    const std::vector<uint8_t> stranger{'k', 'e', 'e', 'p'};
    write_file_bytes("take.VOC", stranger);
    enter_main_screen(samples);
    editor.file_path = dir + "/take.voc";
    editor.file_name = "take.voc";
    editor.loaded_file_converted = true;

    EXPECT_FALSE(run_main_loop(click_box(control_box(Control::save))));

    EXPECT_EQ(editor.message_code, message_none);
    EXPECT_EQ(editor.file_name, "take-2.VOC");
    EXPECT_EQ(read_file_bytes("take.VOC"), stranger);
    EXPECT_EQ(samples_of(dir + "/take-2.VOC"), samples);
    // Captures the field as the save left it. Redrawing it with the current name must change no
    // pixel.
    const std::vector<uint8_t> shown = screen_area(58, 286, 164, 298);
    draw_name_field();
    EXPECT_EQ(screen_area(58, 286, 164, 298), shown);
    editor.file_name = "take.voc";
    draw_name_field();
    // The counter-check: another name gives other pixels, so the equality above did not come from
    // a field that stays blank.
    EXPECT_NE(screen_area(58, 286, 164, 298), shown);
}

TEST_F(SaveButtonsTest, FileSaveIsOfferedOnlyWithAMarkedPart) {
    // With a work area of one sample the click has no effect: no file appears and the button does
    // not look pressed.
    enter_main_screen({10});
    editor.file_path = dir + "/song.voc";
    editor.file_name = "song.voc";

    EXPECT_FALSE(run_main_loop(click_box(control_box(Control::save))));

    EXPECT_FALSE(file_exists("song.voc"));
    EXPECT_FALSE(looks_pressed(control_box(Control::save)));
}

TEST_F(SaveButtonsTest, SaveBufferWritesTheChosenBufferAsAVoiceFile) {
    // The buffer has 300 samples and the work area 1000, so a save of the wrong one cannot pass.
    // One click on + takes the number from 1 to 2, which becomes the 002 in the file name.
    const std::vector<uint8_t> buffer = ramp(300);
    enter_main_screen(ramp(1000));
    make_buffer(2, buffer);
    // The save buffer's + square, then Save Buffer.
    const ScreenRect plus_square{465, 360, 480, 375};

    EXPECT_FALSE(run_main_loop(concat(click_box(plus_square), click_box(control_box(Control::save_buffer)))));

    EXPECT_EQ(editor.save_buffer, 2);
    EXPECT_EQ(samples_of(dir + "/PUFF_002.VOC"), buffer);
}

TEST_F(SaveButtonsTest, SaveBufferOfAMissingBufferShowsBox1AfterTheRelease) {
    enter_main_screen(ramp(1000));

    // The box waits for its button: the polls run out while it is shown.
    EXPECT_FALSE(run_main_loop(click_box(control_box(Control::save_buffer))));

    EXPECT_FALSE(file_exists("PUFF_001.VOC"));
    EXPECT_EQ(read_pixel(210, 120), 3) << "the message box is on screen";
    // The polls end inside the box, so the button is seen as it was drawn when the box opened.
    EXPECT_FALSE(looks_pressed(control_box(Control::save_buffer))) << "released before the box";
}
