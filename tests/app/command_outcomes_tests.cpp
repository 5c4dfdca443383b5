// Every edit button's command as the table runs it, in each way it can end:
// done, refused by a check, failed in its pass, or with nothing to do. Each
// way ends with its message, with the whole sample redrawn or not, and with
// the progress strip shown and cleared or never touched, as the editor has
// always ended it.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/control_table.h"
#include "core/editor_state.h"
#include "platform/disk.h"
#include "platform/disk_testing.h"
#include "sound/scratch_store.h"
#include "support/disk_faults.h"
#include "support/edit_checks.h"
#include "support/edit_reference.h"
#include "support/scratch_dir.h"
#include "support/work_area.h"

namespace {

constexpr uint32_t work_samples = 1000;
constexpr uint32_t buffer_samples_count = 300;
// Long enough for Backwards to reverse a part of it through the pass file.
constexpr uint32_t long_work_samples = 100000;

enum class Strip { untouched, cleared };

struct Case {
    const char* name;
    Control control;
    std::function<void()> set_up;  // after the work area, buffer 1 and the marks [100, 200)
    MessageCode message;
    bool redrawn;
    Strip strip;
};

class CommandOutcomes : public ScratchDirTest {
protected:
    void TearDown() override {
        set_free_disk_space_for_tests(std::nullopt);
        ScratchDirTest::TearDown();
    }
};

void no_work_area() { std::remove(work_area_file); }
void no_buffer() { std::remove(buffer_file_name(1).c_str()); }
void room_for(uint32_t bytes) { set_free_disk_space_for_tests(bytes); }
void whole(uint8_t EditorState::*toggle) { editor.*toggle = 1; }
// A work area so long that growing it by more than `margin` samples passes
// the longest, marked [100, 200).
void nearly_longest(uint32_t margin) {
    make_work_area(std::vector<uint8_t>(max_work_area_samples - margin, 127));
    mark_samples(100, 200);
}
void long_work_area(uint32_t m1, uint32_t m2) {
    make_work_area(reference_noise(long_work_samples, 4));
    mark_samples(m1, m2);
}

std::vector<Case> cases() {
    const auto none = [] {};
    return {
        // The level changes and fades redraw whatever their pass met.
        {"Soundless", Control::soundless, none, message_none, true, Strip::cleared},
        {"Soundless without a work area", Control::soundless, no_work_area, message_work_files, true, Strip::cleared},
        {"Volume Up whole", Control::volume_up, [] { whole(&EditorState::volume_up_whole); }, message_none, true,
         Strip::cleared},
        {"Volume Down without a work area", Control::volume_down, no_work_area, message_work_files, true,
         Strip::cleared},
        {"Low Filter", Control::filter, none, message_none, true, Strip::cleared},
        {"Fade In whole", Control::fade_in, [] { whole(&EditorState::fade_in_whole); }, message_none, true,
         Strip::cleared},
        {"Fade Out without a work area", Control::fade_out, no_work_area, message_work_files, true, Strip::cleared},

        // Delete, the speed changes and the buffer rebuilds redraw unless
        // they end with a message.
        {"Delete", Control::delete_part, none, message_none, true, Strip::cleared},
        {"Delete without room", Control::delete_part, [] { room_for(work_samples + 40); }, message_disk_full, false,
         Strip::untouched},
        {"Delete without a work area", Control::delete_part, no_work_area, message_work_files, false,
         Strip::cleared},
        {"Speed Up", Control::speed_up, none, message_none, true, Strip::cleared},
        {"Speed Up without room", Control::speed_up, [] { room_for(work_samples); }, message_disk_full, false,
         Strip::untouched},
        {"Speed Up without a work area", Control::speed_up, no_work_area, message_work_files, false,
         Strip::cleared},
        {"Speed Down", Control::speed_down, none, message_none, true, Strip::cleared},
        {"Speed Down without room", Control::speed_down, [] { room_for(2 * work_samples); }, message_disk_full,
         false, Strip::untouched},
        // The growth limit is asked once the progress text shows.
        {"Speed Down past the longest", Control::speed_down, [] { nearly_longest(5); }, message_too_long, false,
         Strip::cleared},
        {"Insert", Control::insert, none, message_none, true, Strip::cleared},
        {"Insert without its buffer", Control::insert, no_buffer, message_missing_buffer, false, Strip::untouched},
        // The bound is 300 + 1000 + 50.
        {"Insert without room", Control::insert, [] { room_for(1350); }, message_disk_full, false,
         Strip::untouched},
        {"Insert past the longest", Control::insert, [] { nearly_longest(buffer_samples_count - 1); },
         message_too_long, false, Strip::untouched},
        // Room comes before length.
        {"Insert past the longest without room", Control::insert,
         [] {
             nearly_longest(buffer_samples_count - 1);
             room_for(1000);
         },
         message_disk_full, false, Strip::untouched},
        {"Insert without a work area", Control::insert, no_work_area, message_work_files, false, Strip::cleared},
        {"Paste", Control::paste, none, message_none, true, Strip::cleared},
        {"Paste without its buffer", Control::paste, no_buffer, message_missing_buffer, false, Strip::untouched},
        {"Paste without room", Control::paste, [] { room_for(1350); }, message_disk_full, false, Strip::untouched},
        {"Paste past the longest", Control::paste,
         [] {
             nearly_longest(buffer_samples_count - 1);
             mark_samples(max_work_area_samples - 290, max_work_area_samples - 290);
         },
         message_too_long, false, Strip::untouched},
        {"Paste without a work area", Control::paste, no_work_area, message_work_files, false, Strip::cleared},
        {"Merge", Control::merge, none, message_none, true, Strip::cleared},
        {"Merge without its buffer", Control::merge, no_buffer, message_missing_buffer, false, Strip::untouched},
        {"Merge without room", Control::merge, [] { room_for(1350); }, message_disk_full, false, Strip::untouched},
        {"Merge past the longest", Control::merge, [] { nearly_longest(buffer_samples_count - 1); },
         message_too_long, false, Strip::untouched},
        {"Merge without a work area", Control::merge, no_work_area, message_work_files, false, Strip::cleared},

        // Read In keeps the view.
        {"Read In", Control::read_in, none, message_none, false, Strip::cleared},
        {"Read In without room", Control::read_in, [] { room_for(100 + 50); }, message_disk_full, false,
         Strip::untouched},
        {"Read In without a work area", Control::read_in, no_work_area, message_work_files, false, Strip::cleared},

        // The delay effects and Mix redraw once their pass has begun, even
        // when it failed; a refusal before it, or a part too short for the
        // windows, ends without a redraw.
        {"Hall", Control::hall, none, message_none, true, Strip::cleared},
        {"Echo whole", Control::echo, [] { whole(&EditorState::echo_whole); }, message_none, true, Strip::cleared},
        {"Room whole without a work area", Control::room,
         [] {
             whole(&EditorState::room_whole);
             no_work_area();
         },
         message_work_files, true, Strip::cleared},
        {"Echo part without a work area", Control::echo, no_work_area, message_work_files, true, Strip::cleared},
        {"Room whole past the longest", Control::room,
         [] {
             nearly_longest(500);
             whole(&EditorState::room_whole);
         },
         message_too_long, false, Strip::cleared},
        {"Hall past the longest", Control::hall,
         [] {
             nearly_longest(500);
             mark_samples(max_work_area_samples - 600, max_work_area_samples - 550);
         },
         message_too_long, false, Strip::cleared},
        {"Hall without room", Control::hall, [] { room_for(3000); }, message_disk_full, false, Strip::untouched},
        // 40 samples and the room's 900 make less than a window.
        {"Room on a short part", Control::room, [] { mark_samples(50, 90); }, message_none, false,
         Strip::cleared},
        {"Room on a short part at the end", Control::room, [] { mark_samples(960, 1000); }, message_none, false,
         Strip::cleared},
        {"From M.1 Mix", Control::mix, none, message_none, true, Strip::cleared},
        {"From M.1 Mix past the end", Control::mix, [] { mark_samples(900, 910); }, message_none, true,
         Strip::cleared},
        {"From M.1 Mix without its buffer", Control::mix, no_buffer, message_missing_buffer, false,
         Strip::untouched},
        // The bound is 1000 + 300 + 50.
        {"From M.1 Mix without room", Control::mix, [] { room_for(1350); }, message_disk_full, false,
         Strip::untouched},
        {"From M.1 Mix past the longest", Control::mix,
         [] {
             // Its two silent samples after the buffer pass the longest.
             nearly_longest(buffer_samples_count);
             mark_samples(max_work_area_samples - 301, max_work_area_samples - 301);
         },
         message_too_long, false, Strip::cleared},
        {"From M.1 Mix without a work area", Control::mix, no_work_area, message_work_files, true, Strip::cleared},

        // Backwards redraws after a range reversed in place even when that
        // failed, after one reversed through the pass file only when done.
        {"Backwards", Control::reverse, none, message_none, true, Strip::cleared},
        {"Backwards without room", Control::reverse, [] { room_for(work_samples + 40); }, message_disk_full, false,
         Strip::untouched},
        {"Backwards without a work area", Control::reverse, no_work_area, message_work_files, true, Strip::cleared},
        // More than half the work area is rewritten through the pass file,
        // still as the in-place pass.
        {"Backwards whole of a short work area without a work area", Control::reverse,
         [] {
             whole(&EditorState::reverse_whole);
             no_work_area();
         },
         message_work_files, true, Strip::cleared},
        {"Backwards on a long part", Control::reverse, [] { long_work_area(1000, 91000); }, message_none, true,
         Strip::cleared},
        {"Backwards on a long part without a work area", Control::reverse,
         [] {
             long_work_area(1000, 91000);
             no_work_area();
         },
         message_work_files, false, Strip::cleared},

        // Packing redraws only when done.
        {"File Packen", Control::pack, none, message_none, true, Strip::cleared},
        {"File Packen below 6000 Hz", Control::pack, [] { make_work_area(reference_noise(work_samples, 5), 80); },
         message_packing_impossible, false, Strip::untouched},
        // Time constant 89 is 5988 Hz, which the readout rounds to 6000.
        {"File Packen just below 6000 Hz", Control::pack,
         [] { make_work_area(reference_noise(work_samples, 6), 89); }, message_none, false, Strip::cleared},
        {"File Packen without a work area", Control::pack, no_work_area, message_work_files, false,
         Strip::cleared},
    };
}

TEST_F(CommandOutcomes, EachWayAnEditEndsHasItsMessageRedrawAndProgress) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        reset_editor_state();
        make_work_area(reference_noise(work_samples, 3));
        make_buffer(1, reference_noise(buffer_samples_count, 2));
        mark_samples(100, 200);
        editor.length_text.clear();
        c.set_up();
        editor.length_text.clear();
        const uint32_t view_start = editor.view_start;
        paint_progress_strip();
        editor.message_code = message_none;
        run_command(c.control);
        EXPECT_EQ(editor.message_code, c.message);
        if (c.redrawn) {
            expect_whole_view_shown();
        } else {
            EXPECT_EQ(editor.length_text, "") << "not redrawn";
            if (c.control != Control::pack) {
                EXPECT_EQ(editor.mark2_x, 512);
                EXPECT_EQ(editor.view_start, view_start);
            }
        }
        EXPECT_EQ(c.strip == Strip::cleared ? progress_strip_cleared() : progress_strip_untouched(), true);
        set_free_disk_space_for_tests(std::nullopt);
        std::remove(pass_file);
        std::remove(rebuild_file);
        std::remove(kept_bytes_file);
    }
}

// A part too short for the windows at the end still gets its silence, but
// neither a redraw nor, when the silence could not be written, anything but
// that message.
TEST_F(CommandOutcomes, AShortPartWhosePaddingFailsEndsWithItsMessageAndNoRedraw) {
    make_work_area(reference_noise(work_samples, 7));
    const std::vector<uint8_t> before = read_file_bytes(work_area_file);
    mark_samples(960, 1000);
    editor.length_text.clear();
    paint_progress_strip();
    {
        const DiskFaults faults({{work_area_file, work_area_data_offset + work_samples, DiskFaultKind::write_error}});
        run_command(Control::room);
        EXPECT_GT(faults.hits(), 0);
    }
    EXPECT_EQ(editor.message_code, message_disk_full);
    EXPECT_EQ(editor.length_text, "");
    EXPECT_TRUE(progress_strip_cleared());
    EXPECT_TRUE(read_file_bytes(work_area_file) == before);
}

}  // namespace
