// The remaining edit buttons through clicks on the main screen: each gives
// exactly the bytes of its operation called straight on the same work area.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/control_table.h"
#include "core/editor_state.h"
#include "edit/buffer_ops.h"
#include "edit/level_ops.h"
#include "edit/reverse_delete.h"
#include "edit/speed_ops.h"
#include "support/app_session.h"
#include "support/dialog_clicks.h"
#include "support/edit_reference.h"
#include "support/scratch_dir.h"
#include "support/work_area.h"

namespace {

// Adds nothing of its own; the scratch directory is needed because the work area and the buffers
// are files in the current directory.
class EditButtonsTest : public ScratchDirTest {};

// What is compared between the two ways of running an operation. The rate is read from the
// editor's state, so comparing the files alone would not cover it.
struct Result {
    std::vector<uint8_t> work_area;
    std::vector<uint8_t> buffer;
    int32_t sample_rate = 0;
};

// Has to be called before the next enter_main_screen, which puts a new work area in place of the
// one just edited.
Result result() { return {read_file_bytes("daten.tmp"), buffer_samples(1), editor.sample_rate}; }

}  // namespace

TEST_F(EditButtonsTest, EachButtonGivesItsOperation) {
    struct Case {
        const char* name;
        int toggle_square;  // up square clicked first, 0 none
        ScreenRect button;
        // The marks and settings are read when this is called, not when the table is built, so it
        // sees what the setup clicks have just set.
        std::function<void()> direct;
    };
    const std::vector<Case> cases = {
        {"volume down part", 0, control_box(Control::volume_down), [] { volume_down(marked_part(), editor.volume_down_setting); }},
        {"fade in part", 0, control_box(Control::fade_in), [] { fade_in(marked_part()); }},
        {"soundless", 0, control_box(Control::soundless), [] { silence_part(marked_part()); }},
        {"speed up", 0, control_box(Control::speed_up), [] { speed_up_part(marked_part(), static_cast<int16_t>(editor.speed_up_interval)); }},
        {"speed down", 0, control_box(Control::speed_down), [] { speed_down_part(marked_part(), static_cast<int16_t>(editor.speed_down_interval)); }},
        {"pack", 0, control_box(Control::pack), [] { pack_work_area(); }},
        {"backwards part", 0, control_box(Control::reverse), [] { reverse_samples(scope_range(editor.reverse_whole)); }},
        {"backwards whole", 47, control_box(Control::reverse), [] { reverse_samples(scope_range(editor.reverse_whole)); }},
        {"delete", 0, control_box(Control::delete_part), [] { delete_part(marked_part()); }},
        {"read in", 0, control_box(Control::read_in), [] { store_part_in_buffer(marked_part(), editor.read_buffer); }},
        {"paste", 0, control_box(Control::paste), [] { overwrite_from_buffer(marked_part().start, editor.overwrite_buffer); }},
        {"merge", 0, control_box(Control::merge), [] { append_from_buffer(editor.append_buffer); }},
    };
    // Noise from two different seeds, so that samples moved, reversed or taken from the wrong
    // source show up in the comparison.
    const std::vector<uint8_t> samples = reference_noise(50000, 777);
    const std::vector<uint8_t> buffer = reference_noise(3000, 778);
    for (const Case& c : cases) {
        const std::vector<PointerPoll> marks = script({click(150, 100), click(400, 100, right_button)});
        std::vector<PointerPoll> setup = marks;
        // Both backwards rows call the same operation; only this extra click, a little inside the
        // square's corner, makes one of them work on the whole.
        if (c.toggle_square != 0) {
            const ScreenRect up = square_box(c.toggle_square);
            setup = script({marks, click(up.x1 + 7, up.y1 + 7)});
        }

        // Through the buttons.
        enter_main_screen(samples);
        // The buffer is filled again for each half, because an operation such as Read In writes to
        // a buffer and both halves must start from the same bytes.
        make_buffer(1, buffer);
        EXPECT_FALSE(run_main_loop(script({setup, click_box(c.button)})));
        const Result through_button = result();
        EXPECT_FALSE(looks_pressed(c.button)) << c.name;

        // The operation called straight on the same work area and marks.
        enter_main_screen(samples);
        make_buffer(1, buffer);
        // The marks are set by the same clicks as before, without the button, so that the
        // operation is the only difference between the halves.
        EXPECT_FALSE(run_main_loop(setup));
        c.direct();
        const Result direct = result();

        EXPECT_EQ(through_button.work_area, direct.work_area) << c.name;
        EXPECT_EQ(through_button.buffer, direct.buffer) << c.name;
        EXPECT_EQ(through_button.sample_rate, direct.sample_rate) << c.name;
        // Two results would also agree if neither way did anything. One of the two must differ
        // from the start; Read In, for one, shows in the buffer and not in the work area.
        EXPECT_TRUE(through_button.work_area != voice_file_bytes(samples) || through_button.buffer != buffer)
            << c.name << " changed nothing";
    }
}
