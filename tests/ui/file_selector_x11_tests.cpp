#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/editor_state.h"
#include "platform/clock.h"
#include "platform/clock_testing.h"
#include "platform/drives.h"
#include "platform/drives_testing.h"
#include "platform/graphics.h"
#include "platform/pointer.h"
#include "platform/window.h"
#include "support/scratch_dir.h"
#include "support/waiting.h"
#include "support/window_user.h"
#include "support/x_server.h"
#include "ui/file_selector.h"

namespace fs = std::filesystem;

// The file selector on a real X server (Xvfb, 1280x960, no window manager)
// with a real double click from xdotool.
class FileSelectorX11Test : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        if (!have_program("Xvfb") || !have_program("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
        server = start_x_server("1280x960x24");
        ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
        window_id = open_editor_window(server);
        ASSERT_FALSE(window_id.empty()) << "no window titled Tonspindel";
        ASSERT_NE(pointer_reset(), 0);
        show_pointer();
    }

    void TearDown() override {
        use_test_clock(false);
        text_mode();
        stop_x_server(server);
        set_drive_roots_for_tests({});
        ScratchDirTest::TearDown();
    }

    // A click at (x, y) of the screen; at scale 2, window pixel (2x, 2y) is
    // logical (x, y). True once the click has reached the editor's connection.
    bool click_at(int x, int y) const {
        return xdotool(server, "mousemove --window " + window_id + " " + std::to_string(2 * x) + " " +
                                   std::to_string(2 * y) + " click 1") &&
               x_input_delivered(server);
    }

    XServer server;
    std::string window_id;
};

// The double-click window runs on the test clock: the second press comes
// while the selector waits it out, however slow the machine.
TEST_F(FileSelectorX11Test, DoubleClickOnPageTwoChoosesThatFile) {
    const std::string home = fs::canonical(dir).string();
    for (int i = 0; i < 45; ++i) {
        const std::string name = std::string("f") + (i < 10 ? "0" : "") + std::to_string(i) + ".voc";
        write_file_bytes(home + "/" + name, {1});
    }
    set_drive_roots_for_tests({home});
    use_test_clock(true);
    bool sent = true;
    const int result = run_with_user(choose_file, [&] {
        sent = click_at(427, 254) && wait_until_delays_begun(1);  // file page down
        advance_test_clock(180);
        sent = sent && wait_until_polling_again() && click_at(400, 53) && wait_until_delays_begun(2);  // row 3
        advance_test_clock(60);
        sent = sent && click_at(400, 53);  // row 3 again, inside the window
        advance_test_clock(120);
        wait_until_dialog_ends();
    });
    EXPECT_TRUE(sent);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(editor.file_name, "f22.voc");
    EXPECT_EQ(editor.file_path, home + "/f22.voc");
}
