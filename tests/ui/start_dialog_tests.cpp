/*
 * Drives the opening dialog, where a language can be switched freely and a click on one of six
 * address buttons ends the dialog. Scripted clicks go through the fixture's run, which starts from
 * a fresh screen and state and returns the screen as the dialog leaves it. The choices are read
 * from english and io_base in the editor state. Since an address click is what closes the dialog,
 * each script has to finish with one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/editor_state.h"
#include "platform/graphics.h"
#include "platform/pointer.h"
#include "platform/pointer_testing.h"
#include "platform/process.h"
#include "platform/quit.h"
#include "support/dialog_clicks.h"
#include "support/scratch_dir.h"
#include "support/screen_compare.h"
#include "ui/start_dialog.h"

namespace {

class StartDialogTest : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        graphics_mode();
    }

    // A fresh screen and state, then the dialog to its end; every poll must be used.
    std::vector<uint8_t> run(const std::vector<PointerPoll>& polls) {
        graphics_mode();
        // The reset would wipe this field, so it is carried across; a test can set it before
        // calling run and still have it in force when the dialog opens.
        const uint8_t plain_colours = editor.plain_colours;
        reset_editor_state();
        editor.plain_colours = plain_colours;
        clear_quit_request();
        use_scripted_pointer(polls);
        run_start_dialog();
        EXPECT_EQ(scripted_polls_left(), 0);
        return whole_screen();
    }
};

const std::vector<PointerPoll> german_click = click(280, 290);
const std::vector<PointerPoll> english_click = click(360, 290);

// Takes a button number from 0 to 5; other values would read outside the table of centres.
std::vector<PointerPoll> address_click(int button) {
    const int centres[6] = {140, 210, 280, 360, 430, 500};
    return click(centres[button], 360);
}

}  // namespace

TEST_F(StartDialogTest, EndsOnTheAddressClickedInTheLanguageChosenThen) {
    struct Case {
        std::vector<std::vector<PointerPoll>> language_clicks;
        uint8_t english;
    };
    const std::vector<Case> cases = {
        {{}, 0},
        {{english_click}, 1},
        {{english_click, german_click}, 0},
        {{german_click, english_click, english_click, german_click, english_click}, 1},
    };
    // Each click sequence is combined with each address button, so the language in force must hold
    // whichever address ends the dialog. Repeated clicks on the chosen language are included.
    for (const Case& c : cases) {
        for (int button = 0; button < 6; ++button) {
            SCOPED_TRACE(std::to_string(c.language_clicks.size()) + " language clicks, address button " +
                         std::to_string(button));
            std::vector<PointerPoll> polls;
            for (const std::vector<PointerPoll>& piece : c.language_clicks) polls.insert(polls.end(), piece.begin(), piece.end());
            const std::vector<PointerPoll> address = address_click(button);
            polls.insert(polls.end(), address.begin(), address.end());
            run(polls);
            EXPECT_EQ(editor.english, c.english);
            // Neighbouring buttons are 0x10 apart: button 0 gives 0x210 and button 5 gives 0x260.
            EXPECT_EQ(editor.io_base, 0x210 + 0x10 * button);
        }
    }
}

TEST_F(StartDialogTest, SwitchingLanguageTwiceLeavesOnlyTheCurrentPrompt) {
    // The same address is used for all four pictures, so a difference can only come from the
    // language prompts, such as remains of the previous one.
    const std::vector<uint8_t> german = run(address_click(1));
    EXPECT_EQ(run(script({english_click, german_click, address_click(1)})), german);

    const std::vector<uint8_t> english = run(script({english_click, address_click(1)}));
    // Guards the other comparisons, which would prove nothing if both languages produced the same
    // picture.
    EXPECT_NE(english, german);
    EXPECT_EQ(run(script({english_click, german_click, english_click, address_click(1)})), english);
}

TEST_F(StartDialogTest, OutlinesRightButtonAndOtherPlacesDoNothing) {
    // Reference with no extra clicks. Since run insists that all polls are used, an ignored click
    // that ended the dialog early would fail there as well.
    const std::vector<uint8_t> direct = run(address_click(3));
    const std::vector<uint8_t> after_ignored_clicks = run(script({
        german_click,                      // already chosen
        click(340, 360),                   // outline of the fourth address button
        click(360, 350),
        click(380, 360),
        click(360, 370),
        click(360, 360, right_button),
        click(360, 360, left_button | right_button),
        click(360, 300),                   // outline of "Englisch"
        click(320, 290),                   // the edge both language buttons share
        click(170, 360),                   // between two address buttons
        click(300, 200),                   // the credits
        address_click(3),
    }));
    EXPECT_EQ(after_ignored_clicks, direct);
    EXPECT_EQ(editor.english, 0);
    // Button 3 stands for 0x210 + 0x30. A click taken for one of its neighbours would give 0x230
    // or 0x250.
    EXPECT_EQ(editor.io_base, 0x240);
}

TEST_F(StartDialogTest, EndsWithThePointerHiddenAndTheDialogShown) {
    show_pointer();
    run(address_click(1));
    EXPECT_FALSE(pointer_visible());
    EXPECT_FALSE(screen_blanked());
    // White at the upper left and dark grey at the lower right are parts of the dialog's picture,
    // so it is still on the screen after the dialog has ended.
    EXPECT_EQ(pixel_at(100, 120), 15);
    EXPECT_EQ(pixel_at(540, 380), 8);
}

TEST_F(StartDialogTest, PlainCaptionColoursAreSuspendedWhileOpen) {
    const std::vector<uint8_t> own_colours = run(script({english_click, address_click(4)}));
    editor.plain_colours = 1;
    // The setting of 1 reaches the dialog because run carries it across its reset. The pictures
    // must be equal all the same, and the value must be back afterwards.
    EXPECT_EQ(run(script({english_click, address_click(4)})), own_colours);
    EXPECT_EQ(editor.plain_colours, 1);
}

TEST_F(StartDialogTest, LooksAsDesignedInBothLanguages) {
    run(address_click(1));
    EXPECT_TRUE(screen_matches_golden(golden_path("ui", "dialog_start_german")));
    run(script({english_click, address_click(1)}));
    EXPECT_TRUE(screen_matches_golden(golden_path("ui", "dialog_start_english")));
}
