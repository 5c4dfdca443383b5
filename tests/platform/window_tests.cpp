#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/graphics.h"
#include "platform/pointer.h"
#include "platform/pointer_testing.h"
#include "platform/process.h"
#include "platform/process_testing.h"
#include "platform/quit.h"
#include "platform/window.h"
#include "support/scratch_dir.h"
#include "support/waiting.h"

// CTest runs these with SDL_VIDEODRIVER=offscreen: a real SDL window and
// renderer, no display.
class HeadlessWindow : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        use_window(true);
        ASSERT_TRUE(graphics_mode());
        ASSERT_TRUE(window_open());
    }
};

std::vector<uint32_t> converted_frame() {
    std::vector<uint32_t> rgb(static_cast<std::size_t>(screen_width) * screen_height, 0);
    framebuffer_to_rgb(rgb.data());
    return rgb;
}

uint32_t shown_at(int x, int y) { return presented_frame()[static_cast<std::size_t>(y * screen_width + x)]; }

TEST_F(HeadlessWindow, PresentsTheFrameThroughThePalette) {
    set_palette_entry(3, 67);
    set_fill(3);
    fill_bar(10, 10, 20, 20);
    set_colour(14);
    draw_text(300, 200, "Tonspindel");
    ASSERT_TRUE(framebuffer_dirty());
    present_frame_now();
    EXPECT_FALSE(framebuffer_dirty());
    EXPECT_EQ(presented_frame(), converted_frame());
    EXPECT_EQ(shown_at(15, 15), 0x00AAAAu);
}

TEST_F(HeadlessWindow, ThePointerIsASpriteOverTheFrameNotInIt) {
    set_fill(1);
    fill_bar(0, 0, 639, 479);
    use_scripted_pointer({{0, 100, 50}});
    ASSERT_NE(pointer_reset(), 0);
    show_pointer();
    poll_pointer();
    present_frame_now();
    // Tip black, face white, the frame beside the arrow untouched.
    EXPECT_EQ(shown_at(100, 50), 0x000000u);
    EXPECT_EQ(shown_at(101, 52), 0xFFFFFFu);
    EXPECT_EQ(shown_at(104, 51), 0x0000AAu);
    EXPECT_EQ(read_pixel(100, 50), 1);
    EXPECT_EQ(read_pixel(101, 52), 1);

    hide_pointer();
    present_frame_now();
    EXPECT_EQ(presented_frame(), converted_frame());
}

// Only what changed is presented: a small change, and the pointer's old and
// new places, must leave the shown frame exactly the converted one.
TEST_F(HeadlessWindow, WhatChangedIsPresentedAndTheMovedPointerLeavesNoTrace) {
    set_fill(1);
    fill_bar(0, 0, 639, 479);
    use_scripted_pointer({{0, 100, 50}, {0, 300, 200}});
    ASSERT_NE(pointer_reset(), 0);
    show_pointer();
    poll_pointer();
    present_frame_now();
    EXPECT_EQ(shown_at(101, 52), 0xFFFFFFu);

    poll_pointer();
    set_fill(4);
    fill_bar(600, 400, 601, 401);
    present_frame_now();
    EXPECT_EQ(shown_at(101, 52), 0x0000AAu);
    EXPECT_EQ(shown_at(301, 202), 0xFFFFFFu);
    EXPECT_EQ(shown_at(600, 401), 0xAA0000u);
    hide_pointer();
    present_frame_now();
    EXPECT_EQ(presented_frame(), converted_frame());
}

TEST_F(HeadlessWindow, NothingNewIsShownWhileTheScreenIsBlanked) {
    present_frame_now();
    const std::vector<uint32_t> before = presented_frame();
    screen_blank(1);
    set_fill(4);
    fill_bar(0, 0, 639, 479);
    present_frame_now();
    present_frame();
    EXPECT_EQ(presented_frame(), before);
    screen_blank(0);
    present_frame_now();
    EXPECT_EQ(shown_at(320, 240), 0xAA0000u);
}

TEST_F(HeadlessWindow, TextModeHidesTheWindowAndGraphicsModeBringsItBack) {
    text_mode();
    EXPECT_FALSE(window_open());
    ASSERT_TRUE(graphics_mode());
    EXPECT_TRUE(window_open());
}

// The test hook: a line for the first frame each time the window is shown,
// none for the frames after it or while the window is hidden.
TEST_F(HeadlessWindow, TellsTheTestHookOfTheFirstFrameEachTimeItIsShown) {
    int hook[2] = {-1, -1};
    ASSERT_EQ(pipe2(hook, O_NONBLOCK), 0);
    setenv("TONSPINDEL_SHOWN_FD", std::to_string(hook[1]).c_str(), 1);
    const auto told = [&hook] {
        char text[64] = {};
        const ssize_t got = read(hook[0], text, sizeof text);
        return got > 0 ? std::string(text, static_cast<std::size_t>(got)) : std::string();
    };
    EXPECT_EQ(told(), "") << "shown, but nothing presented yet";
    present_frame_now();
    EXPECT_EQ(told(), "shown\n");
    set_fill(4);
    fill_bar(0, 0, 639, 479);
    present_frame_now();
    EXPECT_TRUE(graphics_mode());
    present_frame_now();
    EXPECT_EQ(told(), "") << "the window was not hidden in between";

    text_mode();
    present_frame_now();
    EXPECT_EQ(told(), "");
    ASSERT_TRUE(graphics_mode());
    EXPECT_EQ(told(), "");
    present_frame_now();
    EXPECT_EQ(told(), "shown\n");

    // Only a whole descriptor number is written to.
    const std::string fd = std::to_string(hook[1]);
    for (const std::string& bad : {std::string(), fd + "x", " " + fd, fd + ".0"}) {
        setenv("TONSPINDEL_SHOWN_FD", bad.c_str(), 1);
        text_mode();
        ASSERT_TRUE(graphics_mode());
        present_frame_now();
        EXPECT_EQ(told(), "") << "'" << bad << "'";
    }
    unsetenv("TONSPINDEL_SHOWN_FD");
    close(hook[0]);
    close(hook[1]);
}

namespace {
int quit_handler_calls = 0;
void count_and_end() {
    ++quit_handler_calls;
    end_process(0);
}
bool unsaved = false;
bool unsaved_changes() { return unsaved; }
}  // namespace

// The window's close button and the desktop's quit reach the program as a
// close, which its guard can hold; without one held they end it at the poll.
TEST_F(HeadlessWindow, ClosingTheWindowIsACloseTheGuardCanHold) {
    throw_on_process_end(true);
    set_quit_handler(count_and_end);
    set_close_guard(unsaved_changes);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    for (SDL_Event& event : {std::ref(close), std::ref(quit)}) {
        clear_quit_request();
        quit_handler_calls = 0;
        unsaved = true;
        SDL_PushEvent(&event);
        EXPECT_NO_THROW(poll_pointer());
        EXPECT_TRUE(window_close_held());
        unsaved = false;
        EXPECT_THROW(poll_pointer(), ProcessEnded);
        EXPECT_EQ(quit_handler_calls, 1);
    }
    set_close_guard(nullptr);
    set_quit_handler(nullptr);
}

TEST(WindowDrivers, DummyDriverRunsHeadless) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    use_window(true);
    EXPECT_TRUE(graphics_mode());
    EXPECT_NE(pointer_reset(), 0);
}

// SDL falls back to its offscreen driver when it finds no display; that is
// no display to the program.
TEST(WindowDrivers, NoDisplayMeansTheSurfaceCannotStart) {
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    use_window(true);
    EXPECT_FALSE(graphics_mode());
    EXPECT_FALSE(window_open());
}

TEST(WindowDrivers, WithoutAWindowInUseGraphicsNeedNoSdl) {
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    EXPECT_TRUE(graphics_mode());
    EXPECT_FALSE(window_open());
    EXPECT_NE(pointer_reset(), 0);
    present_frame_now();
    EXPECT_TRUE(presented_frame().empty());
}

class FramebufferPng : public ScratchDirTest {};

namespace {

// Whether the thread sleeps (state S in /proc): the poll is in its wait.
bool thread_sleeps(pid_t thread) {
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t name_end = line.rfind(')');
    return name_end != std::string::npos && line.size() > name_end + 2 && line[name_end + 2] == 'S';
}

// Runs the poll in this thread and, once it waits, the action in another.
template <typename Poll>
void poll_while(Poll poll, const std::function<void()>& action) {
    const pid_t poller = gettid();
    std::atomic<bool> polling = false;
    std::thread other([&] {
        wait_until([&] { return polling.load() && thread_sleeps(poller); });
        action();
    });
    polling = true;
    poll();
    other.join();
}

void push_motion(int x, int y) {
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

}  // namespace

// A poll with nothing new to report waits for input and reports it. That it
// never wakes for nothing is measured, not tested: bench/held_button.sh
// counts the idle editor's wake-ups.
TEST_F(HeadlessWindow, APollWithNothingNewComesBackWithTheNextInput) {
    ASSERT_NE(pointer_reset(), 0);
    push_motion(10, 20);
    EXPECT_EQ(poll_pointer().x, 10);
    std::atomic<bool> moved = false;
    bool moved_before_the_poll_came_back = false;
    PointerPoll poll;
    poll_while(
        [&] {
            poll = poll_pointer();
            moved_before_the_poll_came_back = moved;
        },
        [&] {
            moved = true;
            push_motion(30, 40);
        });
    EXPECT_TRUE(moved_before_the_poll_came_back) << "the poll came back with nothing new";
    EXPECT_EQ(poll.x, 30);
    EXPECT_EQ(poll.y, 40);
}

// No event of the display's comes with a quit signal or with a request from
// another thread, yet either ends the wait at once.
TEST_F(HeadlessWindow, AQuitSignalOrRequestEndsAPollThatWaits) {
    install_quit_signals();
    set_quit_handler([] { end_process(0); });
    ASSERT_NE(pointer_reset(), 0);
    const std::function<void()> requests[] = {[] { kill(getpid(), SIGTERM); }, [] { kill(getpid(), SIGINT); },
                                              request_quit};
    for (const auto& request : requests) {
        poll_pointer_within(0);
        bool ended = false;
        poll_while(
            [&] {
                try {
                    poll_pointer();
                } catch (const ProcessEnded&) {
                    ended = true;
                }
            },
            request);
        EXPECT_TRUE(ended);
    }
    set_quit_handler(nullptr);
}

// Read back with ImageMagick, which knows nothing of this program.
TEST_F(FramebufferPng, HoldsTheColoursTheWindowShows) {
    if (!have_program("convert") || !have_program("identify")) GTEST_SKIP() << "ImageMagick is not installed";
    ASSERT_TRUE(graphics_mode());
    set_palette_entry(11, 42);
    set_fill(11);
    fill_bar(0, 0, 9, 9);
    set_fill(6);
    fill_bar(639, 479, 639, 479);
    use_scripted_pointer({{0, 0, 0}});
    show_pointer();
    poll_pointer();
    ASSERT_TRUE(write_framebuffer_png("frame.png"));
    ASSERT_EQ(run_command("identify -format '%w %h' frame.png > size.txt"), 0);
    EXPECT_EQ(read_file_bytes("size.txt"), (std::vector<uint8_t>{'6', '4', '0', ' ', '4', '8', '0'}));
    ASSERT_EQ(run_command("convert frame.png -format '%[hex:p{0,0}] %[hex:p{639,479}] %[hex:p{320,240}]' "
                          "info: > pixels.txt"),
              0);
    const std::vector<uint8_t> pixels = read_file_bytes("pixels.txt");
    // No pointer in the image: (0,0) keeps its colour.
    EXPECT_EQ(std::string(pixels.begin(), pixels.end()), "55AA55 AA5500 000000");
}

TEST_F(FramebufferPng, AnUnwritablePathIsAFailure) {
    ASSERT_TRUE(graphics_mode());
    EXPECT_FALSE(write_framebuffer_png("no-such-dir/frame.png"));
    EXPECT_FALSE(file_exists("no-such-dir/frame.png"));
}
