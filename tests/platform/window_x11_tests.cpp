#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/graphics.h"
#include "platform/pointer.h"
#include "platform/window.h"
#include "support/scratch_dir.h"
#include "support/waiting.h"
#include "support/x_server.h"

// A real X server (Xvfb, 1920x1080, no window manager) and real mouse input
// from xdotool. One server and one window serve all tests of the process.
class X11Window : public ScratchDirTest {
protected:
    static void SetUpTestSuite() {
        if (!have_program("Xvfb") || !have_program("xdotool")) return;
        server = start_x_server("1920x1080x24");
        if (!server.display.empty()) window_id = open_editor_window(server);
    }

    static void TearDownTestSuite() { stop_x_server(server); }

    void SetUp() override {
        ScratchDirTest::SetUp();
        if (!have_program("Xvfb") || !have_program("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
        ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
        ASSERT_FALSE(window_id.empty()) << "no window titled Tonspindel";
        ASSERT_NE(pointer_reset(), 0);
        show_pointer();
    }

    static void send(const std::string& arguments) { ASSERT_TRUE(xdotool(server, arguments)) << arguments; }

    // Polls until one reports these buttons, or the deadline has passed.
    static PointerPoll poll_until(int buttons) {
        PointerPoll poll;
        wait_until([&] {
            poll = poll_pointer();
            return poll.buttons == buttons;
        });
        return poll;
    }

    // Polls until the window has this width, or the deadline has passed.
    static void poll_until_width(int width) {
        wait_until([&] {
            poll_pointer();
            return window_layout().window_width == width;
        });
    }

    static inline XServer server;
    static inline std::string window_id;
};

TEST_F(X11Window, OpensAtTheLargestWholeScaleThatFitsTheDesktop) {
    const WindowLayout layout = window_layout();
    EXPECT_EQ(layout.window_width, 1280);
    EXPECT_EQ(layout.window_height, 960);
    EXPECT_EQ(layout.scale, 2);
}

TEST_F(X11Window, AQuickClickIsNeverLostAndComesInLogicalCoordinates) {
    left_presses();
    // At scale 2 window pixel (201, 101) is logical (100, 50).
    send("mousemove --window " + window_id + " 201 101 click 1");
    const PointerPoll down = poll_until(left_button);
    EXPECT_EQ(down.buttons, left_button);
    EXPECT_EQ(down.x, 100);
    EXPECT_EQ(down.y, 50);
    EXPECT_EQ(poll_until(0).buttons, 0);
    const LeftPresses presses = left_presses();
    EXPECT_EQ(presses.count, 1);
    EXPECT_EQ(presses.x, 100);
    EXPECT_EQ(presses.y, 50);

    send("mousemove --window " + window_id + " 1279 959 click 3");
    const PointerPoll right = poll_until(right_button);
    EXPECT_EQ(right.buttons, right_button);
    EXPECT_EQ(right.x, 639);
    EXPECT_EQ(right.y, 479);
    EXPECT_EQ(poll_until(0).buttons, 0);
    EXPECT_EQ(left_presses().count, 0);
}

TEST_F(X11Window, HeldButtonsStayDownUntilReleased) {
    send("mousemove --window " + window_id + " 640 480 mousedown 1");
    EXPECT_EQ(poll_until(left_button).x, 320);
    // Nothing new to report: the held button's polls of the grid say so.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(poll_held(1).buttons, left_button);
    send("mousedown 3");
    EXPECT_EQ(poll_until(left_button | right_button).buttons, left_button | right_button);
    send("mouseup 1 mouseup 3");
    EXPECT_EQ(poll_until(0).buttons, 0);
}

TEST_F(X11Window, AResizedWindowKeepsWholeScaleWhereItFitsAndShrinksOtherwise) {
    send("windowsize " + window_id + " 700 600");
    poll_until_width(700);
    EXPECT_EQ(window_layout().window_width, 700);
    EXPECT_EQ(window_layout().scale, 1);
    // Scale 1, letterboxed: the frame starts at (30, 60).
    send("mousemove --window " + window_id + " 40 70 click 1");
    const PointerPoll inside = poll_until(left_button);
    EXPECT_EQ(inside.x, 10);
    EXPECT_EQ(inside.y, 10);
    // A click on the black border is clamped to the frame's edge.
    send("mousemove --window " + window_id + " 5 5 click 1");
    const PointerPoll border = poll_until(left_button);
    EXPECT_EQ(border.x, 0);
    EXPECT_EQ(border.y, 0);

    send("windowsize " + window_id + " 320 240");
    poll_until_width(320);
    EXPECT_EQ(window_layout().window_width, 320);
    EXPECT_EQ(window_layout().scale, 0);
    send("mousemove --window " + window_id + " 160 120 click 1");
    const PointerPoll shrunk = poll_until(left_button);
    EXPECT_EQ(shrunk.x, 320);
    EXPECT_EQ(shrunk.y, 240);

    send("windowsize " + window_id + " 1280 960");
    poll_until_width(1280);
    EXPECT_EQ(window_layout().scale, 2);
}

// The keys the question boxes take and those that stand for Undo and Redo,
// from the real keyboard: each comes with the next poll. A key the editor
// does not know comes with none, so the one sent after it is the one seen.
TEST_F(X11Window, TheKeysOfTheQuestionsAndOfUndoAndRedoComeWithThePolls) {
    struct Case {
        const char* keys;
        Key expected;
    };
    for (const Case& c : {Case{"Return", Key::return_key}, Case{"KP_Enter", Key::return_key}, Case{"n", Key::n},
                          Case{"shift+n", Key::n}, Case{"y", Key::y}, Case{"j", Key::j},
                          Case{"ctrl+z", Key::ctrl_z}, Case{"ctrl+shift+z", Key::ctrl_shift_z},
                          Case{"ctrl+y", Key::ctrl_y}, Case{"ctrl+n space", Key::space},
                          Case{"alt+z space", Key::space}, Case{"z space", Key::space}}) {
        SCOPED_TRACE(c.keys);
        send("windowfocus --sync " + window_id + " key --clearmodifiers " + c.keys);
        PointerPoll poll;
        EXPECT_TRUE(wait_until([&] {
            poll = poll_pointer();
            return poll.key != Key::none;
        }));
        EXPECT_EQ(poll.key, c.expected);
    }
}

// The window's own pixels, read back from the X server by ImageMagick: each
// "X,Y" of the list as RRGGBB, space-separated.
static std::string window_pixels(const std::string& window_id, const std::string& points) {
    std::string format;
    std::string::size_type from = 0;
    while (from < points.size()) {
        const std::string::size_type to = std::min(points.find(' ', from), points.size());
        format += (format.empty() ? "" : " ") + std::string("%[hex:p{") + points.substr(from, to - from) + "}]";
        from = to + 1;
    }
    if (run_command("import -window " + window_id + " shot.png && convert shot.png -format '" + format +
                    "' info: > pixels.txt") != 0) {
        return "import failed";
    }
    const std::vector<uint8_t> text = read_file_bytes("pixels.txt");
    return std::string(text.begin(), text.end());
}

// The frame reaches the window scaled by whole pixels and letterboxed in
// black; a later change reaches it alone, and the rest stays as shown.
TEST_F(X11Window, TheWindowShowsTheFrameScaledAndLetterboxedAndKeepsItUpToDate) {
    if (!have_program("import") || !have_program("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    hide_pointer();
    set_fill(1);
    fill_bar(0, 0, 639, 479);
    set_fill(4);
    fill_bar(10, 10, 19, 19);
    present_frame_now();
    EXPECT_EQ(window_pixels(window_id, "20,20 39,39 40,40 1279,959"), "AA0000 AA0000 0000AA 0000AA");

    set_fill(14);
    fill_bar(100, 100, 100, 100);
    present_frame_now();
    EXPECT_EQ(window_pixels(window_id, "200,200 201,201 202,202 30,30"), "FFFF55 FFFF55 0000AA AA0000");

    send("windowsize " + window_id + " 700 600");
    poll_until_width(700);
    present_frame_now();
    // Scale 1 from (30, 60): black around it.
    EXPECT_EQ(window_pixels(window_id, "5,5 29,60 30,60 45,75 130,160 669,539 670,540"),
              "000000 000000 0000AA AA0000 FFFF55 0000AA 000000");
    send("windowsize " + window_id + " 1280 960");
    poll_until_width(1280);
    show_pointer();
}

// A 640x480 picture needs no OpenGL: none may be loaded for the window.
TEST_F(X11Window, NoOpenGlLibraryIsLoaded) {
    const std::vector<uint8_t> maps = read_file_bytes("/proc/self/maps");
    const std::string text(maps.begin(), maps.end());
    for (const char* library : {"libGL.so", "libGLX", "libEGL.so", "libOpenGL", "swrast", "llvmpipe", "libLLVM"}) {
        EXPECT_EQ(text.find(library), std::string::npos) << library;
    }
}
