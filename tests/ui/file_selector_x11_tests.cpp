#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

#include "app/editor_state.h"
#include "platform/drives.h"
#include "platform/graphics.h"
#include "platform/pointer.h"
#include "platform/process.h"
#include "platform/quit.h"
#include "platform/window.h"
#include "support/scratch_dir.h"
#include "ui/file_selector.h"

namespace fs = std::filesystem;

// The file selector on a real X server (Xvfb, 1280x960, no window manager)
// with a real double click from xdotool.
class FileSelectorX11Test : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        if (!have_program("Xvfb") || !have_program("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
        const std::string display_file = dir + "/.display";
        ASSERT_EQ(run_command("(Xvfb -displayfd 3 -screen 0 1280x960x24 -nolisten tcp 3>" + display_file +
                              " >/dev/null 2>&1 & echo $! > " + dir + "/.xvfb_pid)"),
                  0);
        std::string number;
        for (int i = 0; i < 400 && (number.empty() || number.back() != '\n'); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            const std::vector<uint8_t> text = read_file_bytes(display_file);
            number = std::string(text.begin(), text.end());
        }
        const std::vector<uint8_t> pid_text = read_file_bytes(dir + "/.xvfb_pid");
        xvfb_pid = std::atoi(std::string(pid_text.begin(), pid_text.end()).c_str());
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        number.pop_back();
        display = ":" + number;
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
        use_window(true);
        ASSERT_TRUE(graphics_mode());
        for (int i = 0; i < 100 && window_id.empty(); ++i) {
            present_frame_now();
            run_command("xdotool search --name '^Tonspindel$' > " + dir + "/.window 2>/dev/null");
            const std::vector<uint8_t> text = read_file_bytes(dir + "/.window");
            window_id = std::string(text.begin(), text.end());
            window_id = window_id.substr(0, window_id.find('\n'));
            if (window_id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_FALSE(window_id.empty()) << "no window titled Tonspindel";
        ASSERT_NE(pointer_reset(), 0);
        show_pointer();
    }

    void TearDown() override {
        text_mode();
        if (xvfb_pid > 0) kill(xvfb_pid, SIGTERM);
        set_drive_roots_for_tests({});
        ScratchDirTest::TearDown();
    }

    // At scale 2, window pixel (2x, 2y) is logical (x, y).
    std::string at(int x, int y) const {
        return "mousemove --window " + window_id + " " + std::to_string(2 * x) + " " + std::to_string(2 * y);
    }
    bool xdotool(const std::string& arguments) const {
        return run_command("DISPLAY=" + display + " xdotool " + arguments) == 0;
    }

    std::string display;
    std::string window_id;
    int xvfb_pid = 0;
};

TEST_F(FileSelectorX11Test, DoubleClickOnPageTwoChoosesThatFile) {
    const std::string home = fs::canonical(dir).string();
    for (int i = 0; i < 45; ++i) {
        const std::string name = std::string("f") + (i < 10 ? "0" : "") + std::to_string(i) + ".voc";
        write_file_bytes(home + "/" + name, {1});
    }
    set_drive_roots_for_tests({home});
    std::atomic<bool> ended = false;
    std::atomic<bool> sent = true;
    std::thread user([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sent = sent && xdotool(at(427, 254) + " click 1");  // file page down
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        sent = sent && xdotool(at(400, 53) + " click --repeat 2 --delay 60 1");  // row 3, twice
        for (int waited_ms = 0; waited_ms < 3000 && !ended; waited_ms += 10) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ended) request_quit();
    });
    int result = -1;
    try {
        result = choose_file();
    } catch (const ProcessEnded&) {
    }
    ended = true;
    user.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(editor.file_name, "f22.voc");
    EXPECT_EQ(editor.file_path, home + "/f22.voc");
}
