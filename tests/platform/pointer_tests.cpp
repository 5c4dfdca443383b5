#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "platform/pointer.h"
#include "platform/pointer_testing.h"
#include "platform/process.h"
#include "platform/process_testing.h"
#include "platform/quit.h"

namespace {
int handler_calls = 0;
void counting_handler() {
    ++handler_calls;
    end_process(0);
}
}  // namespace

class Pointer : public ::testing::Test {
protected:
    void SetUp() override {
        throw_on_process_end(true);
        handler_calls = 0;
        set_quit_handler(counting_handler);
        clear_quit_request();
    }
};

TEST_F(Pointer, HideAndShowAreCounted) {
    ASSERT_NE(pointer_reset(), 0);
    EXPECT_FALSE(pointer_visible());
    show_pointer();
    EXPECT_TRUE(pointer_visible());
    // A show while shown changes nothing: one hide is enough to hide it.
    show_pointer();
    show_pointer();
    hide_pointer();
    EXPECT_FALSE(pointer_visible());
    show_pointer();
    EXPECT_TRUE(pointer_visible());

    hide_pointer();
    hide_pointer();
    hide_pointer();
    show_pointer();
    show_pointer();
    EXPECT_FALSE(pointer_visible());
    show_pointer();
    EXPECT_TRUE(pointer_visible());

    // A reset hides it again.
    ASSERT_NE(pointer_reset(), 0);
    EXPECT_FALSE(pointer_visible());
}

TEST_F(Pointer, AMissingMouseAnswersZero) {
    set_mouse_present(false);
    EXPECT_EQ(pointer_reset(), 0);
    set_mouse_present(true);
    EXPECT_NE(pointer_reset(), 0);
}

TEST_F(Pointer, ScriptedPollsComeInOrderAndCountLeftPresses) {
    use_scripted_pointer({{0, 10, 20}, {1, 11, 21}, {1, 12, 22}, {0, 13, 23}, {2, 14, 24}, {3, 15, 25},
                          {1, 639, 479}, {0, 0, 0}});
    EXPECT_EQ(scripted_polls_left(), 8);
    const PointerPoll first = poll_pointer();
    EXPECT_EQ(first.buttons, 0);
    EXPECT_EQ(first.x, 10);
    EXPECT_EQ(first.y, 20);
    EXPECT_EQ(poll_pointer().buttons, 1);
    const LeftPresses one = left_presses();
    EXPECT_EQ(one.count, 1);
    EXPECT_EQ(one.x, 11);
    EXPECT_EQ(one.y, 21);
    // Counting starts again at each call; a held button is not a new press.
    EXPECT_EQ(poll_pointer().buttons, 1);
    EXPECT_EQ(left_presses().count, 0);
    EXPECT_EQ(poll_pointer().buttons, 0);
    EXPECT_EQ(poll_pointer().buttons, 2);
    EXPECT_EQ(poll_pointer().buttons, 3);  // left goes down while right is held
    EXPECT_EQ(poll_pointer().buttons, 1);
    const LeftPresses two = left_presses();
    EXPECT_EQ(two.count, 1);
    EXPECT_EQ(two.x, 15);
    EXPECT_EQ(two.y, 25);
    EXPECT_EQ(scripted_polls_left(), 1);
}

TEST_F(Pointer, ARunOutScriptEndsTheProgramThroughTheQuitHandler) {
    use_scripted_pointer({{1, 5, 5}});
    EXPECT_EQ(poll_pointer().buttons, 1);
    EXPECT_EQ(scripted_polls_left(), 0);
    try {
        poll_pointer();
        FAIL() << "the poll returned";
    } catch (const ProcessEnded& ended) {
        EXPECT_EQ(ended.code, 0);
    }
    EXPECT_EQ(handler_calls, 1);
    EXPECT_FALSE(quit_requested());
}

TEST_F(Pointer, WithoutAHandlerAQuitEndsWithCodeZero) {
    set_quit_handler(nullptr);
    use_scripted_pointer({});
    try {
        poll_pointer();
        FAIL() << "the poll returned";
    } catch (const ProcessEnded& ended) {
        EXPECT_EQ(ended.code, 0);
    }
}

TEST_F(Pointer, SigintAndSigtermAreActedOnAtTheNextPoll) {
    install_quit_signals();
    for (const int signal_number : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal_number);
        handler_calls = 0;
        use_scripted_pointer({{0, 1, 1}, {0, 2, 2}});
        EXPECT_EQ(poll_pointer().x, 1);
        ASSERT_EQ(std::raise(signal_number), 0);  // the process lives on
        EXPECT_TRUE(quit_requested());
        EXPECT_EQ(handler_calls, 0);
        EXPECT_THROW(poll_pointer(), ProcessEnded);
        EXPECT_EQ(handler_calls, 1);
        EXPECT_EQ(scripted_polls_left(), 1);
    }
}

namespace {
int nested_polls = 0;
// The handler polls while it stops what is running; those polls must not
// start it again.
void polling_handler() {
    ++handler_calls;
    use_scripted_pointer({});
    poll_pointer();
    ++nested_polls;
    end_process(0);
}
}  // namespace

TEST_F(Pointer, AHandlerThatPollsIsNotStartedAgain) {
    set_quit_handler(polling_handler);
    request_quit();
    EXPECT_THROW(poll_pointer(), ProcessEnded);
    EXPECT_EQ(handler_calls, 1);
    EXPECT_EQ(nested_polls, 1);
}

namespace {
bool hold_close = false;
bool holding_guard() { return hold_close; }
}  // namespace

// A closed window waits while the guard holds it: the polls go on, and
// once the guard lets go (or the close is taken) it is acted on or gone.
// A signal is acted on at once whatever the guard says.
TEST_F(Pointer, AClosedWindowIsHeldWhileTheGuardSaysSo) {
    set_close_guard(holding_guard);
    hold_close = true;
    use_scripted_pointer({{0, 1, 1}, {0, 2, 2}, {0, 3, 3}, {0, 4, 4}, {0, 5, 5}});
    request_window_close();
    EXPECT_FALSE(quit_requested());
    EXPECT_EQ(poll_pointer().x, 1);
    EXPECT_TRUE(window_close_held());
    EXPECT_EQ(handler_calls, 0);

    EXPECT_TRUE(take_window_close());
    EXPECT_FALSE(window_close_held());
    EXPECT_FALSE(take_window_close());
    hold_close = false;
    EXPECT_EQ(poll_pointer().x, 2) << "a close taken is gone";

    request_window_close();
    hold_close = true;
    install_quit_signals();
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_THROW(poll_pointer(), ProcessEnded);
    EXPECT_EQ(handler_calls, 1);
    EXPECT_FALSE(window_close_held()) << "the handler's run takes the close with it";

    request_window_close();
    EXPECT_EQ(poll_pointer().x, 3);
    hold_close = false;
    EXPECT_FALSE(window_close_held());
    EXPECT_TRUE(quit_requested());
    EXPECT_THROW(poll_pointer(), ProcessEnded);
    EXPECT_EQ(handler_calls, 2);
    EXPECT_EQ(scripted_polls_left(), 2);
    set_close_guard(nullptr);
}
