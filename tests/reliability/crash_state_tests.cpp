// An editor killed at any point of an operation, of an undo or of a redo
// comes back, once recovered, to the state before it or the state after it,
// byte for byte, with a history that agrees with the files. The child runs
// the operation through the fault layer (with no faults), so that every
// write, rename, exchange, delete, truncate and flush to the disk is a point
// where it can be killed; the parent recovers as a start after a crash does.
// And for a power cut, which can lose what was not flushed: the order of the
// same steps keeps every file's content on the disk before a name points to
// it, and every rename on the disk before anything else is written.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <limits.h>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "app/control_table.h"
#include "core/editor_state.h"
#include "edit/history.h"
#include "edit/session_record.h"
#include "platform/disk_testing.h"
#include "sound/recording.h"
#include "sound/scratch_store.h"
#include "support/directory_contents.h"
#include "support/disk_faults.h"
#include "support/edit_checks.h"
#include "support/edit_reference.h"
#include "support/edit_state.h"
#include "support/scratch_dir.h"
#include "support/work_area.h"

namespace {

// Counted down in the child alone, where each step of the fault layer takes one off; the step that
// brings it to 0 is the last. Started at 3, the first two steps pass and the third kills.
int steps_left = 0;

void count_down_to_kill() {
    // SIGKILL cannot be caught, so no destructor, exit handler or stream flush tidies up after the
    // operation, just as in a real crash.
    if (--steps_left == 0) raise(SIGKILL);
}

// The two hooks differ only in their argument; sharing one counter numbers writes and all other
// disk steps in a single sequence.
void count_down_at_step(const DiskStep&) { count_down_to_kill(); }
void count_down_at_write(const std::string&) { count_down_to_kill(); }

// Both functions run many times, each time from a new session, and the states of the first run are
// compared with those of all later ones. So they must give the same result every time and depend
// on nothing but what set_up_session and before leave.
struct CrashCase {
    const char* what;
    std::function<void()> before;  // after the work area is made, history kept
    std::function<void()> act;
};

// Makes the same starting point each time, whatever a killed child left in the directory. The
// record is written last, so that a child killed at its very first step still leaves one on the
// disk that describes this session.
void set_up_session() {
    for (const std::string& name : entry_names(directory_contents())) std::remove(name.c_str());
    history = {};
    reset_editor_state();
    keep_history(write_session_record);
    make_work_area(reference_noise(60000, 7));
    make_buffer(2, reference_noise(3000, 2));
    // Buffer 2 exists and buffer 5 does not: Insert has something to take, and Read In makes a new
    // buffer unless a case points it at 2.
    editor.insert_buffer = 2;
    editor.read_buffer = 5;
    mark_samples(10000, 20000);
    write_session_record();
}

const CrashCase crash_cases[] = {
    {"Volume Up of a part, in place", [] {}, [] { run_command(Control::volume_up); }},
    {"Backwards of the whole, a rebuild", [] { editor.reverse_whole = 1; }, [] { run_command(Control::reverse); }},
    {"Backwards of a long part of less than half, in place",
     [] {
         // The mark covers 90000 of 200000 samples, 45 percent, which keeps the part below half.
         make_work_area(reference_noise(200000, 8));
         mark_samples(1000, 91000);
     },
     [] { run_command(Control::reverse); }},
    {"Insert of a buffer", [] {}, [] { run_command(Control::insert); }},
    {"Merge, which grows the work area in place", [] { editor.append_buffer = 2; },
     [] { run_command(Control::merge); }},
    {"Echo of the whole, a rebuild after growing in place", [] { editor.echo_whole = 1; },
     [] { run_command(Control::echo); }},
    {"a Mix that reaches past the end",
     [] {
         // Buffer 2 holds 3000 samples, so from 58500 the mix runs to 61500, which is 1500 past
         // the 60000 of the work area.
         editor.mix_buffer = 2;
         mark_samples(58500, 59000);
     },
     [] { run_command(Control::mix); }},
    {"File Packen, a new rate", [] {}, [] { run_command(Control::pack); }},
    {"Read In into a new buffer", [] {}, [] { run_command(Control::read_in); }},
    {"Read In over a buffer", [] { editor.read_buffer = 2; }, [] { run_command(Control::read_in); }},
    {"a recording into a buffer",
     [] {
         // The recording is put in place beforehand, so only copying it into the buffer counts as
         // the operation.
         write_file_bytes(recording_file, voice_file_bytes(reference_noise(5000, 9)));
         editor.record_buffer = 2;
     },
     [] {
         std::vector<uint8_t> block(recording_copy_block + 16);
         copy_recording_to_buffer(block.data());
     }},
    {"the undo of an in-place edit", [] { run_command(Control::volume_up); }, [] { undo_step(); }},
    {"the undo of a rebuild", [] { run_command(Control::delete_part); }, [] { undo_step(); }},
    {"the undo of a buffer written", [] { run_command(Control::read_in); }, [] { undo_step(); }},
    {"the redo of an in-place edit",
     [] {
         // The edit and its undo both belong to the preparation; the kill points fall in the redo
         // alone.
         run_command(Control::volume_down);
         undo_step();
     },
     [] { redo_step(); }},
    {"the redo of a rebuild",
     [] {
         run_command(Control::speed_down);
         undo_step();
     },
     [] { redo_step(); }},
};

class CrashStateTest : public ScratchDirTest {
protected:
    // The history and its record writer are global and would outlast the test, so both are dropped
    // before the scratch directory is torn down.
    void TearDown() override {
        keep_history(nullptr);
        history = {};
        ScratchDirTest::TearDown();
    }
};

// A first run without hooks gives the two permitted states. Then a child is forked for each kill
// point in turn, and the parent, whose memory the child cannot touch, recovers from the files the
// child left.
TEST_F(CrashStateTest, AKillAtAnyPointComesBackToTheStateBeforeOrAfter) {
    for (const CrashCase& c : crash_cases) {
        SCOPED_TRACE(c.what);
        set_up_session();
        c.before();
        const EditState before = edit_state();
        const std::size_t steps_before = history.cursor;
        c.act();
        const EditState after = edit_state();
        // Were the two states equal, the comparison below could not tell a finished operation from
        // one taken back.
        ASSERT_NE(before, after);
        int kills = 0;
        // Has no upper bound: an operation of 10 steps is killed at points 1 to 10, and at point
        // 11 the child finishes, which ends the loop.
        for (int point = 1;; ++point) {
            set_up_session();
            c.before();
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // The layer and hooks are set up after the fork, so neither the preparation nor
                // the parent's recovery uses up steps.
                DiskFaults layer({});
                steps_left = point;
                set_disk_step_hook_for_tests(count_down_at_step);
                set_write_step_hook(count_down_at_write);
                c.act();
                // Leaves without destructors or exit handlers, so the child neither returns into
                // the test loop nor runs the parent's cleanup.
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
            // The parent still holds the history from before the fork. Emptying it makes sure that
            // what is checked comes from the record on the disk.
            history = {};
            ASSERT_TRUE(read_session_record()) << "killed at point " << point;
            roll_back_pending_step();
            const EditState recovered = edit_state();
            expect_consistent_work_area();
            EXPECT_FALSE(file_exists(kept_bytes_file));
            if (recovered == after) {
                // Taken as done: one undo goes back to the state before it.
                ASSERT_NE(history.cursor, steps_before) << "killed at point " << point;
                // An edit or a redo moves the cursor up and an undo moves it down, so the way back
                // is an undo in the first case and a redo in the second.
                if (history.cursor > steps_before) {
                    ASSERT_TRUE(undo_step());
                } else {
                    ASSERT_TRUE(redo_step());
                }
                EXPECT_EQ(edit_state(), before) << "killed at point " << point;
            } else {
                EXPECT_EQ(recovered, before) << "killed at point " << point;
                EXPECT_EQ(history.cursor, steps_before) << "killed at point " << point;
            }
            // Tested only here, so that the run that was not killed is recovered and checked as
            // well.
            if (!killed) break;
            ++kills;
        }
        // Without this, hooks that never fire would end the loop at point 1 with nothing tested.
        EXPECT_GT(kills, 3) << "the operation passes several points";
    }
}

// The steps of one operation, in order, each file by its name in the directory.
struct LoggedStep {
    enum Kind { write, flush, rename, exchange, remove, truncate, directory_sync } kind;
    std::string name;
    std::string target;
};
std::vector<LoggedStep> logged_steps;

// The hooks give only a descriptor, so the name comes from its link in /proc. readlink adds no
// terminator, hence the explicit length; a failed lookup gives an empty name.
std::string name_of_descriptor(int descriptor) {
    char path[PATH_MAX] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    const ssize_t length = readlink(link.c_str(), path, sizeof path - 1);
    if (length <= 0) return {};
    const std::string whole(path, static_cast<std::size_t>(length));
    return whole.substr(whole.rfind('/') + 1);
}

void log_disk_step(const DiskStep& step) {
    switch (step.kind) {
        case DiskStepKind::flush: logged_steps.push_back({LoggedStep::flush, name_of_descriptor(step.descriptor), {}}); break;
        case DiskStepKind::truncate:
            logged_steps.push_back({LoggedStep::truncate, name_of_descriptor(step.descriptor), {}});
            break;
        case DiskStepKind::remove: logged_steps.push_back({LoggedStep::remove, step.first, {}}); break;
        case DiskStepKind::rename: logged_steps.push_back({LoggedStep::rename, step.first, step.second}); break;
        case DiskStepKind::exchange: logged_steps.push_back({LoggedStep::exchange, step.first, step.second}); break;
        case DiskStepKind::directory_sync: logged_steps.push_back({LoggedStep::directory_sync, {}, {}}); break;
    }
}

// Successive writes to one file become one entry, but a write after a flush is logged again, since
// it leaves the file unflushed once more.
void log_write(const std::string& name) {
    const std::string last = name.substr(name.rfind('/') + 1);
    if (logged_steps.empty() || logged_steps.back().kind != LoggedStep::write || logged_steps.back().name != last) {
        logged_steps.push_back({LoggedStep::write, last, {}});
    }
}

TEST_F(CrashStateTest, APowerCutCanLoseOnlyWhatNoNameYetPointsTo) {
    for (const CrashCase& c : crash_cases) {
        SCOPED_TRACE(c.what);
        set_up_session();
        c.before();
        logged_steps.clear();
        {
            DiskFaults layer({});
            set_disk_step_hook_for_tests(log_disk_step);
            set_write_step_hook(log_write);
            c.act();
            set_disk_step_hook_for_tests(nullptr);
            set_write_step_hook(nullptr);
        }
        ASSERT_FALSE(logged_steps.empty());
        // A file the operation has not written has no entry, and operator[] then gives false: it
        // counts as flushed.
        std::map<std::string, bool> unflushed;  // written since its last flush
        bool rename_unsynced = false;
        for (std::size_t i = 0; i < logged_steps.size(); ++i) {
            const LoggedStep& step = logged_steps[i];
            switch (step.kind) {
                case LoggedStep::write:
                    EXPECT_FALSE(rename_unsynced) << "a write of " << step.name << " before a rename was synced, step " << i;
                    unflushed[step.name] = true;
                    break;
                case LoggedStep::flush: unflushed[step.name] = false; break;
                case LoggedStep::rename:
                case LoggedStep::exchange:
                    EXPECT_FALSE(unflushed[step.name]) << step.name << " renamed before its content was flushed, step " << i;
                    if (step.kind == LoggedStep::exchange) {
                        EXPECT_FALSE(unflushed[step.target]) << step.target << " exchanged before it was flushed";
                    }
                    // The flag belongs to the content, not the name, so it moves along with the
                    // file. The target of a rename takes over the state of the file that replaced
                    // it.
                    std::swap(unflushed[step.name], unflushed[step.target]);
                    rename_unsynced = true;
                    break;
                case LoggedStep::remove:
                case LoggedStep::truncate:
                    // If the removal or truncation reached the disk and the earlier rename did
                    // not, the old name could be left without the content it still needs.
                    EXPECT_FALSE(rename_unsynced) << "a " << (step.kind == LoggedStep::remove ? "remove" : "truncate")
                                                  << " of " << step.name << " before a rename was synced, step " << i;
                    break;
                case LoggedStep::directory_sync: rename_unsynced = false; break;
            }
        }
        EXPECT_FALSE(rename_unsynced) << "the operation ends with a rename not synced";
    }
}

}  // namespace
