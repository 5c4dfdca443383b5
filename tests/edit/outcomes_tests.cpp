// How each edit operation says it ended: done, refused by a check before it
// declared its change, failed after it, or with nothing to do; the message
// it ends with; and the kind of change it declared, which the control
// table's redraw rules read.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "core/editor_state.h"
#include "edit/buffer_ops.h"
#include "edit/delay_effects.h"
#include "edit/edit_frame.h"
#include "edit/level_ops.h"
#include "edit/outcome.h"
#include "edit/reverse_delete.h"
#include "edit/speed_ops.h"
#include "sound/scratch_store.h"
#include "support/edit_checks.h"
#include "support/edit_reference.h"
#include "support/scratch_dir.h"
#include "support/work_area.h"

namespace {

class Outcomes : public ScratchDirTest {};

// Takes away only the file and leaves `editor` alone. With the file gone, Volume Up and Paste
// still declare a change and then fail, whereas File Packen is refused before it declares one.
void no_work_area() { std::remove(work_area_file); }
// Leaves room for exactly 5 more samples, so an operation that would add 6 or more must be refused
// for length. It replaces the 1000 samples the loop has just made.
void nearly_longest() { make_work_area(std::vector<uint8_t>(max_work_area_samples - 5, 127)); }

// One run of one operation, with the three parts of the Outcome it must return.
struct Case {
    const char* name;
    std::function<void()> set_up;  // after a work area of 1000 samples and buffer 1 of 300
    // Held as a closure so that nothing runs while the table is being built; the loop calls it
    // once the files are in place.
    std::function<Outcome()> operation;
    Ended ended;
    ChangeKind change;
    MessageCode message;
};

// Calls the operations directly, not through a control, so the check is on the Outcome they return
// and not on what the view shows afterwards.
TEST_F(Outcomes, EachOperationSaysHowItEnded) {
    const auto none = [] {};
    // 100 of 1000 samples, well under half, so Backwards rewrites the part where it lies and
    // declares in_place.
    const SampleRange part{100, 200};
    // In these rows `refused` comes with ChangeKind::none and `failed` with the kind already
    // declared. `nothing_to_do` can come with either: the samples may need no work while silence
    // is still added to the file.
    const Case cases[] = {
        {"Volume Up", none, [=] { return volume_up(part, 4); }, Ended::done, ChangeKind::in_place, message_none},
        {"Volume Up without a work area", no_work_area, [=] { return volume_up(part, 4); }, Ended::failed,
         ChangeKind::in_place, message_work_files},
        {"Fade In of the whole", none, [] { return fade_in(fade_in_whole_range()); }, Ended::done,
         ChangeKind::in_place, message_none},
        {"Echo whole", none, [] { return delay_effect_whole(echo_delay, 3); }, Ended::done, ChangeKind::in_place,
         message_none},
        {"Room whole past the longest", nearly_longest, [] { return delay_effect_whole(room_delay, 3); },
         Ended::refused, ChangeKind::none, message_too_long},
        // 40 samples and 900 after them make less than a window.
        {"Room on a short part", none, [] { return delay_effect_part({50, 90}, room_delay, 3); },
         Ended::nothing_to_do, ChangeKind::none, message_none},
        // The silence after it is still added.
        {"Room on a short part at the end", none, [] { return delay_effect_part({960, 1000}, room_delay, 3); },
         Ended::nothing_to_do, ChangeKind::in_place, message_none},
        {"Speed Up", none, [=] { return speed_up_part(part, 2); }, Ended::done, ChangeKind::new_work_area,
         message_none},
        {"Speed Down past the longest", nearly_longest, [=] { return speed_down_part(part, 9); }, Ended::refused,
         ChangeKind::none, message_too_long},
        {"File Packen", none, [] { return pack_work_area(); }, Ended::done, ChangeKind::new_work_area,
         message_none},
        // Time constant 89 is 5988 Hz.
        {"File Packen just below 6000 Hz", [] { make_work_area(reference_noise(1000, 5), 89); },
         [] { return pack_work_area(); }, Ended::nothing_to_do, ChangeKind::none, message_none},
        {"File Packen without a work area", no_work_area, [] { return pack_work_area(); }, Ended::refused,
         ChangeKind::none, message_work_files},
        {"Backwards", none, [=] { return reverse_samples(part); }, Ended::done, ChangeKind::in_place, message_none},
        {"Backwards on a long part without a work area",
         [] {
             // The range reversed is 90000 of these 100000 samples. Being more than half, it takes
             // the rebuilding way, so the kind declared is new_work_area and not in_place.
             make_work_area(reference_noise(100000, 6));
             // Has to follow make_work_area, which would otherwise put the file back.
             no_work_area();
         },
         [] { return reverse_samples({1000, 91000}); }, Ended::failed, ChangeKind::new_work_area, message_work_files},
        {"Delete", none, [=] { return delete_part(part); }, Ended::done, ChangeKind::new_work_area, message_none},
        {"Read In", none, [=] { return store_part_in_buffer(part, 2); }, Ended::done, ChangeKind::buffer,
         message_none},
        {"Insert", none, [] { return insert_from_buffer(100, 1); }, Ended::done, ChangeKind::new_work_area,
         message_none},
        {"Paste without a work area", no_work_area, [] { return overwrite_from_buffer(100, 1); }, Ended::failed,
         ChangeKind::new_work_area, message_work_files},
        {"Merge", none, [] { return append_from_buffer(1); }, Ended::done, ChangeKind::in_place, message_none},
        {"From M.1 Mix", none, [] { return mix_from_buffer(100, 1, 4); }, Ended::done, ChangeKind::in_place,
         message_none},
        {"From M.1 Mix of a buffer that cannot be opened", none, [] { return mix_from_buffer(100, 3, 4); },
         Ended::refused, ChangeKind::none, message_work_files},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one scratch directory and one `editor`, so each starts by putting the
        // state, the work area and buffer 1 back.
        reset_editor_state();
        make_work_area(reference_noise(1000, 4));
        // Buffer 3 is never made, here or by another case (Read In fills buffer 2), which is what
        // the refused mix depends on.
        make_buffer(1, reference_noise(300, 3));
        // Runs after the standard files exist, so it can replace or remove them.
        c.set_up();
        // Cleared after the set-up and just before the call, so a code left by an earlier case or
        // by the set-up cannot be mistaken for this operation's.
        editor.message_code = message_none;
        const Outcome outcome = c.operation();
        EXPECT_EQ(outcome.ended, c.ended);
        EXPECT_EQ(outcome.change, c.change);
        EXPECT_EQ(outcome.message, c.message);
    }
}

}  // namespace
