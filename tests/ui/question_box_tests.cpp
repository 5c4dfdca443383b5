// The question boxes, answered by scripted clicks and keys.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/editor_state.h"
#include "platform/pointer.h"
#include "platform/pointer_testing.h"
#include "platform/process.h"
#include "platform/process_testing.h"
#include "support/app_session.h"
#include "support/dialog_clicks.h"
#include "support/scratch_dir.h"
#include "support/screen_compare.h"
#include "ui/main_screen.h"
#include "ui/question_box.h"

namespace {

class QuestionBoxTest : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        draw_main_screen();
    }
};

// The answer, or nothing when the script ran out with the box still up.
template <typename Ask>
auto answer_of(Ask ask, std::vector<PointerPoll> polls) -> std::optional<decltype(ask())> {
    // An empty result means that no answer was given, which keeps it apart from a recover answer
    // of false. If the script runs out, the box stays on screen for the caller to inspect.
    use_scripted_pointer(std::move(polls));
    try {
        return ask();
    } catch (const ProcessEnded&) {
        return std::nullopt;
    }
}

std::optional<SaveAnswer> save_answer(std::vector<PointerPoll> polls) {
    return answer_of(ask_save_changes, std::move(polls));
}
std::optional<bool> recover_answer(std::vector<PointerPoll> polls) {
    return answer_of(ask_recover_session, std::move(polls));
}

// The halves are rounded down to whole pixels, which still lie inside the box.
PointerPoll middle_of(const ScreenRect& box, int buttons = left_button) {
    return {buttons, (box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2};
}
// The release is at the same spot as the press, and it is the release that brings the answer.
std::vector<PointerPoll> click_on(const ScreenRect& box) {
    const PointerPoll down = middle_of(box);
    return {down, PointerPoll{0, down.x, down.y}};
}
// The key comes with no mouse button held and the pointer at (20, 20), away from the buttons, so
// only the key can answer.
std::vector<PointerPoll> key(Key pressed) { return {PointerPoll{0, 20, 20, pressed}}; }

// The order is that of the buttons from left to right. The tests that look at neighbours and at
// the outermost buttons rely on it.
constexpr SaveAnswer save_answers[] = {SaveAnswer::save, SaveAnswer::dont_save, SaveAnswer::cancel};

}  // namespace

// The name is both the golden screenshot to compare with and the label printed for a failing case.
struct QuestionGoldenCase {
    const char* name;
    bool save;
    uint8_t english;
};

void PrintTo(const QuestionGoldenCase& c, std::ostream* out) { *out << c.name; }

class QuestionGoldenTest : public QuestionBoxTest, public ::testing::WithParamInterface<QuestionGoldenCase> {};

// Still waiting for an answer when the script ends: the box is on screen.
TEST_P(QuestionGoldenTest, LooksAsItsGoldenScreenshot) {
    const QuestionGoldenCase& c = GetParam();
    editor.english = c.english;
    // SetUp drew the main screen before this case's language was set, so it is drawn again to have
    // the background match the box.
    draw_main_screen();
    if (c.save) {
        EXPECT_FALSE(save_answer(idle_poll()));
    } else {
        // This tests whether the optional holds an answer, not what the answer is: a "no" would
        // fail here, because an optional holding false converts to true.
        EXPECT_FALSE(recover_answer(idle_poll()));
    }
    EXPECT_TRUE(screen_matches_golden(golden_path("ui", c.name)));
}

INSTANTIATE_TEST_SUITE_P(Questions, QuestionGoldenTest,
                         ::testing::Values(QuestionGoldenCase{"question_save_english", true, 1},
                                           QuestionGoldenCase{"question_save_german", true, 0},
                                           QuestionGoldenCase{"question_recover_english", false, 1},
                                           QuestionGoldenCase{"question_recover_german", false, 0}));

TEST_F(QuestionBoxTest, EachButtonGivesItsAnswerAfterTheRelease) {
    for (const SaveAnswer answer : save_answers) {
        SCOPED_TRACE(static_cast<int>(answer));
        const ScreenRect box = save_question_button(answer);
        EXPECT_FALSE(save_answer({middle_of(box), middle_of(box)})) << "held: no answer yet";
        EXPECT_TRUE(looks_pressed(box));
        // The held run was cut off with its box still drawn, so the background is renewed before
        // the full click.
        draw_main_screen();
        EXPECT_EQ(save_answer(click_on(box)), answer);
        EXPECT_EQ(scripted_polls_left(), 0);
    }
    for (const bool yes : {true, false}) {
        EXPECT_EQ(recover_answer(click_on(recover_question_button(yes))), yes);
    }
}

// Each script is a single poll. If a key needed a release or a second poll, the script would run
// out and the result would be empty.
TEST_F(QuestionBoxTest, KeysAnswerAtOnce) {
    struct Case {
        Key key;
        SaveAnswer answer;
    };
    for (const Case& c : {Case{Key::return_key, SaveAnswer::save}, Case{Key::n, SaveAnswer::dont_save},
                          Case{Key::escape, SaveAnswer::cancel}}) {
        EXPECT_EQ(save_answer(key(c.key)), c.answer) << static_cast<int>(c.key);
    }
    for (const Key yes : {Key::return_key, Key::y, Key::j}) {
        EXPECT_EQ(recover_answer(key(yes)), true) << static_cast<int>(yes);
    }
    for (const Key no : {Key::escape, Key::n}) EXPECT_EQ(recover_answer(key(no)), false) << static_cast<int>(no);
}

// Keys that answer nothing, and presses that would end the box if they were
// taken for a button (the release that follows each is in the script):
// beside the buttons (left, right, above, between them), on the text, and
// with the wrong mouse buttons.
std::vector<PointerPoll> ignored_beside(const std::vector<ScreenRect>& buttons) {
    // The list must not be empty and must run from left to right, since its first and last entries
    // are taken as the outer edges of the row.
    const ScreenRect first = buttons.front();
    const ScreenRect last = buttons.back();
    std::vector<PointerPoll> polls = {
        {0, 20, 20, Key::space}, {0, 20, 20, Key::ctrl_s}, {0, 20, 20, Key::ctrl_q}, {0, 20, 20, Key::ctrl_z},
        {1, first.x1 - 1, 134}, {0, first.x1 - 1, 134}, {1, last.x2 + 1, 134}, {0, last.x2 + 1, 134},
        {1, first.x1 + 5, first.y1 - 1}, {0, first.x1 + 5, first.y1 - 1}, {1, 320, 113}, {0, 320, 113},
        middle_of(first, right_button), {0, 200, 134}, middle_of(first, left_button | right_button), {0, 200, 134},
    };
    // Each gap between neighbours gets one press just right of the left-hand button, so three
    // buttons give two gaps and two give one. Writing i + 1 < size() avoids subtracting from an
    // unsigned size.
    for (std::size_t i = 0; i + 1 < buttons.size(); ++i) {
        polls.push_back({1, buttons[i].x2 + 1, 134});
        polls.push_back({0, buttons[i].x2 + 1, 134});
    }
    return polls;
}

// Only the last key of each script is a valid answer, so having no polls left shows that
// everything before it was passed over. If Y had been taken as an answer, the J and Escape polls
// would remain.
TEST_F(QuestionBoxTest, OtherKeysAndPressesBesideTheButtonsAreIgnored) {
    std::vector<ScreenRect> save_buttons;
    for (const SaveAnswer answer : save_answers) save_buttons.push_back(save_question_button(answer));
    // Y and J answer the other question only.
    EXPECT_EQ(save_answer(script({ignored_beside(save_buttons), key(Key::y), key(Key::j), key(Key::escape)})),
              SaveAnswer::cancel);
    EXPECT_EQ(scripted_polls_left(), 0);

    const std::vector<PointerPoll> ignored =
        ignored_beside({recover_question_button(true), recover_question_button(false)});
    EXPECT_EQ(recover_answer(script({ignored, key(Key::n)})), false);
    EXPECT_EQ(scripted_polls_left(), 0);
}

// The first and last corners together cover all four edges, so a bound that left out its edge
// pixel on any side would fail.
TEST_F(QuestionBoxTest, APressOnAButtonsEdgePixelsCounts) {
    for (const SaveAnswer answer : save_answers) {
        const ScreenRect box = save_question_button(answer);
        for (const PointerPoll corner : {PointerPoll{1, box.x1, box.y1}, PointerPoll{1, box.x2, box.y2}}) {
            EXPECT_EQ(save_answer({corner, PointerPoll{0, corner.x, corner.y}}), answer)
                << "(" << corner.x << "," << corner.y << ")";
        }
    }
}

// A click and a key end the box in different ways, and each has to put back what was underneath.
// The same copy serves for all three runs because each must leave the screen as it found it.
TEST_F(QuestionBoxTest, RestoresTheScreenUnderIt) {
    fill_screen_with_pattern();
    const std::vector<uint8_t> before = whole_screen();
    EXPECT_EQ(save_answer(click_on(save_question_button(SaveAnswer::dont_save))), SaveAnswer::dont_save);
    EXPECT_EQ(whole_screen(), before);
    EXPECT_EQ(save_answer(key(Key::escape)), SaveAnswer::cancel);
    EXPECT_EQ(whole_screen(), before);
    EXPECT_EQ(recover_answer(click_on(recover_question_button(true))), true);
    EXPECT_EQ(whole_screen(), before);
    EXPECT_EQ(editor.message_code, 0);
}

// Each label lies on its button's face, clear of the bevel, in both
// languages: the face's outer columns and rows show the face alone.
TEST_F(QuestionBoxTest, EveryLabelFitsItsButton) {
    // The face starts 3 pixels inside the top and left edges and ends 2 inside the others, so a
    // box from 290 to 350 would have its face from 293 to 348. The last condition requires some
    // pixel in another colour, since a button with no label at all would pass the edge checks.
    const auto face_edges_clear = [](const ScreenRect& box) {
        const int x1 = box.x1 + 3;
        const int x2 = box.x2 - 2;
        const int y1 = box.y1 + 3;
        const int y2 = box.y2 - 2;
        const int column_pixels = y2 - y1 + 1;
        const int row_pixels = x2 - x1 + 1;
        return count_colour(x1, y1, x1, y2, 7) == column_pixels && count_colour(x2, y1, x2, y2, 7) == column_pixels &&
               count_colour(x1, y1, x2, y1, 7) == row_pixels && count_colour(x1, y2, x2, y2, 7) == row_pixels &&
               count_colour(x1, y1, x2, y2, 7) < row_pixels * column_pixels;
    };
    for (const uint8_t english : {uint8_t{1}, uint8_t{0}}) {
        editor.english = english;
        // An idle script leaves the box standing with its buttons raised, and the labels are then
        // measured on the live screen.
        EXPECT_FALSE(save_answer(idle_poll()));
        for (const SaveAnswer answer : save_answers) {
            EXPECT_TRUE(face_edges_clear(save_question_button(answer)))
                << static_cast<int>(answer) << (english == 1 ? " English" : " German");
        }
        EXPECT_FALSE(recover_answer(idle_poll()));
        for (const bool yes : {true, false}) {
            EXPECT_TRUE(face_edges_clear(recover_question_button(yes))) << yes << (english == 1 ? " English" : " German");
        }
    }
}

TEST_F(QuestionBoxTest, TheButtonsLieInsideTheFrameAndApart) {
    for (int i = 0; i < 3; ++i) {
        const ScreenRect box = save_question_button(save_answers[i]);
        EXPECT_GT(box.x1, question_frame.x1);
        EXPECT_LT(box.x2, question_frame.x2);
        EXPECT_GT(box.y1, question_frame.y1);
        EXPECT_LT(box.y2, question_frame.y2);
        if (i > 0) {
            // At least one free column must lie between two buttons. The presses that
            // ignored_beside puts at x2 + 1 depend on this gap, as they would otherwise hit the
            // next button.
            EXPECT_GT(box.x1, save_question_button(save_answers[i - 1]).x2 + 1);
        }
    }
    EXPECT_GT(recover_question_button(false).x1, recover_question_button(true).x2 + 1);
    // Centred on the screen, as the message box is.
    EXPECT_EQ(question_frame.x1 + question_frame.x2, 640);
    // The row of three buttons has equal margins to the left and right of the frame, so moving an
    // outer button means moving its counterpart too.
    EXPECT_EQ(save_question_button(SaveAnswer::save).x1 - question_frame.x1,
              question_frame.x2 - save_question_button(SaveAnswer::cancel).x2);
}
