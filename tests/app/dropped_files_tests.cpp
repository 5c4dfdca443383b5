// Files dropped on the window come as SDL's own drop events, pushed into its
// queue on the offscreen window: the program takes them as it takes a file
// manager's drop.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/control_table.h"
#include "app/main_loop.h"
#include "core/editor_state.h"
#include "platform/disk.h"
#include "platform/disk_testing.h"
#include "platform/graphics.h"
#include "platform/pointer.h"
#include "platform/pointer_testing.h"
#include "platform/process.h"
#include "platform/window.h"
#include "support/app_session.h"
#include "support/dialog_clicks.h"
#include "support/scratch_dir.h"
#include "support/screen_compare.h"
#include "support/work_area.h"
#include "ui/file_selector.h"
#include "ui/main_screen_layout.h"
#include "ui/message_box.h"
#include "ui/question_box.h"
#include "ui/setup_dialog.h"

namespace {

// Every test starts on the main screen with a 100-sample ramp as the work area and SOUND.VOC as
// its path, though no such file is written. A test can therefore tell a load that happened from
// one that did not by the name, the path and the samples.
class DroppedFilesTest : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        // SDL reads this variable when its video part starts, so it has to be set before
        // graphics_mode().
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        use_window(true);
        ASSERT_TRUE(graphics_mode());
        // Expected paths are compared as whole strings, so the directory is made absolute with its
        // symbolic links resolved.
        here = std::filesystem::canonical(dir).string();
        enter_main_screen(ramp(100));
        // The path is set after enter_main_screen, and the tests that enter the screen again
        // repeat this line in the same order.
        editor.file_path = here + "/SOUND.VOC";
    }

    std::string here;
};

// One drop of these files, as SDL reports a drop from a file manager.
void drop(const std::vector<std::string>& paths) {
    // The events only wait in SDL's queue, in the order of the paths; nothing is loaded until a
    // later loop takes them. A test therefore calls this first and runs the main loop or a dialog
    // afterwards.
    SDL_Event event = {};
    event.type = SDL_DROPBEGIN;
    SDL_PushEvent(&event);
    for (const std::string& path : paths) {
        // Clearing the event for each file, and again before the closing one, keeps the pointer of
        // the file before from being sent a second time.
        event = {};
        event.type = SDL_DROPFILE;
        // Whoever takes an SDL_DROPFILE event has to free its name with SDL_free, so each event
        // gets its own copy from SDL's allocator and not the string's own memory.
        event.drop.file = SDL_strdup(path.c_str());
        SDL_PushEvent(&event);
    }
    event = {};
    event.type = SDL_DROPCOMPLETE;
    SDL_PushEvent(&event);
}

// Opens the file selector from the main screen, the ordinary way of loading that a drop is
// compared with.
const std::vector<PointerPoll> load_click = click(530, 435);

// The screen is the one expected; else where it differs.
::testing::AssertionResult screen_is(const std::vector<uint8_t>& expected) {
    // The expected screen must have one value for every pixel, row by row, because it is indexed
    // without a check of its size.
    const std::vector<uint8_t> shown = whole_screen();
    int count = 0;
    // The box starts inside out, so the first differing pixel sets all four edges. A single
    // difference at (10,20) is reported as 1 pixel within (10,20)-(10,20).
    int x1 = screen_width, y1 = screen_height, x2 = -1, y2 = -1;
    for (int y = 0; y < screen_height; ++y) {
        for (int x = 0; x < screen_width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * screen_width + x);
            if (shown[i] == expected[i]) continue;
            ++count;
            x1 = std::min(x1, x);
            y1 = std::min(y1, y);
            x2 = std::max(x2, x);
            y2 = std::max(y2, y);
        }
    }
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " pixels differ within (" << x1 << "," << y1 << ")-(" << x2
                                         << "," << y2 << ")";
}

}  // namespace

// The file is loaded through the selector first, and the files, path and screen that gives become
// the expectation. The start state is then set up again and the same file dropped.
TEST_F(DroppedFilesTest, ADroppedFileLoadsAsFileLoadLoadsItFromTheSelector) {
    // The time constant 156 means 1000000 / (256 - 156) = 10000 Hz, the rate expected after the
    // drop.
    write_file_bytes("AAA.VOC", voice_file_bytes(ramp(5000), 156));
    EXPECT_FALSE(run_main_loop(script({load_click, choose_first_file_polls(), idle_poll()})));
    const std::vector<uint8_t> work_area = read_file_bytes("daten.tmp");
    const std::vector<uint8_t> header = read_file_bytes("kopf.tmp");
    std::vector<uint8_t> screen = whole_screen();
    const std::string path = editor.file_path;
    ASSERT_EQ(path, here + "/AAA.VOC");

    // Back to the short ramp, so that the comparisons below cannot pass on what the selector's
    // load left behind.
    enter_main_screen(ramp(100));
    editor.file_path = here + "/SOUND.VOC";
    // The drop presses no File Load button: that stays as it was.
    for (int y = control_box(Control::load).y1; y <= control_box(Control::load).y2; ++y) {
        // The button's pixels, both edges of its box included, are taken from the screen just
        // entered and must be copied before the drop. All other pixels still come from the
        // selector's load.
        for (int x = control_box(Control::load).x1; x <= control_box(Control::load).x2; ++x) {
            screen[static_cast<std::size_t>(y * screen_width + x)] = static_cast<uint8_t>(pixel_at(x, y));
        }
    }
    drop({here + "/AAA.VOC"});
    EXPECT_FALSE(run_main_loop(idle_poll()));
    EXPECT_EQ(editor.message_code, message_none);
    EXPECT_EQ(editor.file_name, "AAA.VOC");
    EXPECT_EQ(editor.file_path, path);
    EXPECT_EQ(editor.sample_rate, 10000);
    EXPECT_EQ(read_file_bytes("daten.tmp"), work_area);
    EXPECT_EQ(read_file_bytes("kopf.tmp"), header);
    EXPECT_TRUE(screen_is(screen));
}

TEST_F(DroppedFilesTest, OfSeveralFilesDroppedTheFirstIsLoaded) {
    // The two files differ in length and in value, so the work area alone shows which was loaded.
    // B comes before A in the drop, so loading in order of name would fail.
    write_file_bytes("B.VOC", voice_file_bytes(std::vector<uint8_t>(300, 20)));
    write_file_bytes("A.VOC", voice_file_bytes(std::vector<uint8_t>(200, 10)));
    drop({here + "/B.VOC", here + "/A.VOC"});
    // The second idle poll gives the other file a turn in which it would load if it were still
    // waiting.
    EXPECT_FALSE(run_main_loop(script({idle_poll(), idle_poll()})));
    EXPECT_EQ(editor.file_name, "B.VOC");
    EXPECT_EQ(work_area_samples(), std::vector<uint8_t>(300, 20));
}

TEST_F(DroppedFilesTest, ASamFileLoadsAsOneAndARefusalKeepsEverything) {
    std::vector<uint8_t> packed = voice_file_bytes(ramp(500));
    // Byte 31 is the packing byte of the sound block: 26 bytes of file header, 1 of block type, 3
    // of length and 1 of time constant come before it. Any value but 0 there means packed samples.
    packed[31] = 1;
    struct Case {
        std::string name;
        std::vector<uint8_t> file;
        // The free space the program is told of. Space for exactly the file's own length is still
        // refused: big.voc is 500 samples and 33 bytes around them, 533 in all, and big.sam is 600
        // bytes.
        uint32_t free_bytes;
        // message_none marks the row that must load; every other code is a refusal, checked for
        // leaving the state alone.
        uint8_t code;
    };
    const std::vector<Case> cases = {
        {"text.voc", std::vector<uint8_t>(600, 'x'), 0xFFFFFFFFu, message_not_voice_file},
        {"packed.voc", packed, 0xFFFFFFFFu, message_packed_file},
        {"big.voc", voice_file_bytes(ramp(500)), 533, message_disk_full},
        {"big.sam", std::vector<uint8_t>(600, 1), 600, message_disk_full},
        {"drum.SAM", std::vector<uint8_t>(600, 0x01), 0xFFFFFFFFu, message_none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enter_main_screen(ramp(100));
        editor.file_path = here + "/SOUND.VOC";
        editor.message_code = message_none;
        write_file_bytes(c.name, c.file);
        const std::vector<uint8_t> work_area = read_file_bytes("daten.tmp");
        const std::vector<uint8_t> header = read_file_bytes("kopf.tmp");
        const std::vector<uint8_t> screen = whole_screen();
        // Set only once the case's file and start state are written, so that the limit bears on
        // the drop and not on the preparation.
        set_free_disk_space_for_tests(c.free_bytes);
        drop({here + "/" + c.name});
        if (c.code == message_none) {
            EXPECT_FALSE(run_main_loop(idle_poll()));
            EXPECT_EQ(editor.message_code, message_none);
            EXPECT_EQ(editor.file_name, c.name);
            // Nothing but the dropped name's ending asks for this format, here in capitals; the
            // format's square on the screen has to follow it.
            EXPECT_EQ(editor.load_format, 1);
            EXPECT_TRUE(looks_pressed(square_box(69)));
            // Signed samples, turned unsigned.
            EXPECT_EQ(work_area_samples(), std::vector<uint8_t>(600, 0x81));
            continue;
        }
        // The box comes and goes; then everything is as it was.
        EXPECT_FALSE(run_main_loop(script({idle_poll(), message_box_polls(), idle_poll()})));
        EXPECT_EQ(editor.file_name, "SOUND.VOC");
        EXPECT_EQ(editor.file_path, here + "/SOUND.VOC");
        // This matters most for big.sam: a .sam file that is refused must not leave the load
        // format switched.
        EXPECT_EQ(editor.load_format, 0);
        EXPECT_EQ(read_file_bytes("daten.tmp"), work_area);
        EXPECT_EQ(read_file_bytes("kopf.tmp"), header);
        EXPECT_TRUE(screen_is(screen));
        // The box says why: it is still up when the polls run out.
        drop({here + "/" + c.name});
        EXPECT_FALSE(run_main_loop(idle_poll()));
        EXPECT_EQ(editor.message_code, c.code);
        set_free_disk_space_for_tests(std::nullopt);
    }
}

TEST_F(DroppedFilesTest, AFileDroppedWhileADialogOrBoxWaitsIsLetGo) {
    // A file that would load, so a drop that outlived the dialog would show in the name and the
    // work area.
    write_file_bytes("AAA.VOC", voice_file_bytes(ramp(5000)));
    const std::vector<uint8_t> work_area = read_file_bytes("daten.tmp");
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"file selector", [] { use_scripted_pointer(cancel_selector_polls()); choose_file(); }},
        {"setup dialog", [] { use_scripted_pointer(click(230, 234)); run_setup_dialog(); }},
        {"message box",
         [] {
             editor.message_code = message_missing_buffer;
             use_scripted_pointer(message_box_polls());
             show_message_box();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The drop is queued before the dialog starts, so it is already waiting when the dialog
        // handles its first events.
        drop({here + "/AAA.VOC"});
        c.run();
        // No polls left means that the dialog ran through its whole script, up to the click that
        // closes it.
        EXPECT_EQ(scripted_polls_left(), 0);
        EXPECT_FALSE(run_main_loop(script({idle_poll(), idle_poll()})));
        EXPECT_EQ(editor.file_name, "SOUND.VOC");
        EXPECT_EQ(read_file_bytes("daten.tmp"), work_area);
    }
}

// A drop over unsaved changes asks first: Save writes the loaded file and
// then loads the dropped one, Don't save loads it at once, Cancel loads
// nothing.
TEST_F(DroppedFilesTest, ADropOverUnsavedChangesAsksFirst) {
    write_file_bytes("AAA.VOC", voice_file_bytes(std::vector<uint8_t>(300, 20)));
    struct Case {
        SaveAnswer answer;
        bool loads;
        bool saves;
    };
    for (const Case& c : {Case{SaveAnswer::save, true, true}, Case{SaveAnswer::dont_save, true, false},
                          Case{SaveAnswer::cancel, false, false}}) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        // The Save case writes this file; without the removal it would still be there for the
        // later answers and look like a save of theirs.
        std::filesystem::remove("SOUND.VOC");
        enter_main_screen(ramp(100));
        editor.file_path = here + "/SOUND.VOC";
        // A real edit is what makes the work area count as changed; without one the drop would
        // have nothing to ask about.
        run_command(Control::volume_up);
        ASSERT_TRUE(editor.work_area_changed);
        const std::vector<uint8_t> edited = work_area_samples();
        const std::vector<uint8_t> screen = whole_screen();
        drop({here + "/AAA.VOC"});
        // The first idle poll lets the drop be taken, the click answers the question, and the last
        // poll lets the main loop carry on afterwards.
        EXPECT_FALSE(run_main_loop(script({idle_poll(), click_box(save_question_button(c.answer)), idle_poll()})));
        EXPECT_EQ(scripted_polls_left(), 0);
        EXPECT_EQ(editor.message_code, 0);
        EXPECT_EQ(editor.file_name, c.loads ? "AAA.VOC" : "SOUND.VOC");
        EXPECT_EQ(work_area_samples(), c.loads ? std::vector<uint8_t>(300, 20) : edited);
        // Both answers that load leave a fresh, unchanged work area; after Cancel the edit is
        // still there and still unsaved.
        EXPECT_EQ(editor.work_area_changed, !c.loads);
        EXPECT_EQ(file_exists("SOUND.VOC"), c.saves);
        // The saved file must hold the edited samples, not those of the dropped file, so the save
        // has to come before the load. Its constant 166 means 1000000 / (256 - 166) = 11111 Hz.
        if (c.saves) {
            // At the time constant of the rate shown: the work area had no file's own.
            EXPECT_EQ(read_file_bytes("SOUND.VOC"), voice_file_bytes(edited, 166));
        }
        if (!c.loads) {
            EXPECT_TRUE(screen_is(screen));
        }
    }
}
