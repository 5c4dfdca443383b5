// A control's command as the table gives it: whether the whole sample is
// redrawn after the action follows the record, and run_command runs it as a
// click does but for the press.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "app/control_table.h"
#include "core/editor_state.h"
#include "platform/disk.h"
#include "platform/disk_testing.h"
#include "platform/graphics.h"
#include "support/app_session.h"
#include "support/edit_checks.h"
#include "support/edit_reference.h"
#include "support/scratch_dir.h"
#include "support/work_area.h"

namespace {

// Lifts the free space limit after each test, even one that a failed assertion has ended early, so
// that it cannot refuse room to the tests that follow.
class ControlTableTest : public ScratchDirTest {
protected:
    void TearDown() override {
        set_free_disk_space_for_tests(std::nullopt);
        ScratchDirTest::TearDown();
    }
};

constexpr uint32_t work_samples = 1000;

TEST(ControlTable, EveryControlHasAnAction) {
    // The loop below turns indices into controls, so the table's length has to match the enum
    // first.
    ASSERT_EQ(main_screen_controls.size(), control_count);
    for (std::size_t i = 0; i < control_count; ++i) {
        EXPECT_NE(control_command(static_cast<Control>(i)).action, nullptr) << i;
    }
}

TEST_F(ControlTableTest, TheSampleIsRedrawnAfterACommandUnlessItRefused) {
    struct Case {
        const char* name;
        Control control;
        std::function<void()> set_up;
        int message;
    };
    const auto none = [] {};
    const auto buffer_one = [] { make_buffer(1, reference_noise(300, 2)); };
    // Leaves 1040 bytes, the 1000 samples and 40 more, which is still too little for the delete.
    const auto room_for_the_work_area_only = [] { set_free_disk_space_for_tests(work_samples + 40); };
    const Case cases[] = {
        {"delete", Control::delete_part, none, message_none},
        {"delete without room", Control::delete_part, room_for_the_work_area_only, message_disk_full},
        {"speed up", Control::speed_up, none, message_none},
        {"speed down", Control::speed_down, none, message_none},
        {"insert", Control::insert, buffer_one, message_none},
        {"insert without its buffer", Control::insert, none, message_missing_buffer},
        {"paste", Control::paste, buffer_one, message_none},
        {"paste without its buffer", Control::paste, none, message_missing_buffer},
        {"merge", Control::merge, buffer_one, message_none},
        // The bound is 300 + 1000 + 50.
        {"merge without room", Control::merge, [] {
             make_buffer(1, reference_noise(300, 2));
             // Free space equal to the bound is still refused; the merge needs more than 1350
             // bytes.
             set_free_disk_space_for_tests(1350);
         }, message_disk_full},
        {"read in, which keeps the view", Control::read_in, none, message_none},
    };
    for (const Case& c : cases) {
        make_work_area(reference_noise(work_samples, 1));
        // Removes the buffer an earlier case has left. Without this "insert without its buffer"
        // would find the one made for "insert".
        std::remove("001.tmp");
        // Each command has its own buffer number, and all of them point to the one buffer the
        // cases make or leave out.
        editor.insert_buffer = editor.overwrite_buffer = editor.append_buffer = editor.read_buffer = 1;
        c.set_up();
        mark_samples(100, 200);
        // Cleared for each case, so an earlier refusal cannot pass for this command's message.
        editor.message_code = message_none;
        run_command(c.control);
        EXPECT_EQ(editor.message_code, c.message) << c.name;
        if (c.message == message_none && c.control != Control::read_in) {
            expect_whole_view_shown();
        } else {
            // Column 512 and view start 100 are what mark_samples left. A redraw of the whole
            // sample would have moved them to 639 and 0.
            EXPECT_EQ(editor.mark2_x, 512) << c.name << ": not redrawn";
            EXPECT_EQ(editor.view_start, 100u) << c.name;
        }
        // Lifted before the next round, which has to write a new work area.
        set_free_disk_space_for_tests(std::nullopt);
    }
}

// The level changes and fades redraw whatever their pass found, as they
// always have: even without a work area to open.
TEST_F(ControlTableTest, LevelCommandsRedrawEvenWhenTheirPassFails) {
    for (const Control control : {Control::volume_up, Control::volume_down, Control::filter, Control::soundless,
                                  Control::fade_in, Control::fade_out}) {
        make_work_area(reference_noise(work_samples, 3));
        // With the work area's file gone the pass cannot open it, which gives message_work_files.
        std::remove("daten.tmp");
        mark_samples(100, 200);
        editor.message_code = message_none;
        run_command(control);
        EXPECT_EQ(editor.message_code, message_work_files);
        // Mark 2 at the last column and both lengths at 1000 show that the view and the marks went
        // back to the whole sample, although samples 100 to 200 were marked before.
        EXPECT_EQ(editor.mark2_x, 639);
        EXPECT_EQ(editor.view_length, work_samples);
        EXPECT_EQ(editor.marked_length, work_samples);
    }
}

// The progress text comes and goes around the action; the face stays
// raised.
TEST_F(ControlTableTest, RunCommandShowsItsProgressButPressesNothing) {
    enter_main_screen(reference_noise(work_samples, 4));
    mark_samples(100, 200);
    // Painted beforehand, so that a cleared strip afterwards is the doing of run_command and not
    // just how the screen began.
    paint_progress_strip();
    // White just inside the corner is the raised face. Checking it first makes sure that the
    // control is on the screen, without which the later check for a pressed look would prove
    // nothing.
    ASSERT_EQ(read_pixel(control_box(Control::fade_out).x1 + 1, control_box(Control::fade_out).y1 + 1), 15);
    run_command(Control::fade_out);
    EXPECT_TRUE(progress_strip_cleared());
    EXPECT_FALSE(looks_pressed(control_box(Control::fade_out)));
    expect_whole_view_shown();
}

}  // namespace
