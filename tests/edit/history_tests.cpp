/*
 * Tests undo, redo and the session record with real edits on a work area in a scratch directory.
 * An edit run as a command adds a step to the global history, whose cursor counts the steps now
 * applied; undo_step and redo_step move the cursor and restore the state, which is compared with
 * snapshots from edit_state. The fixture registers write_session_record, so the record on disk
 * follows the history and read_session_record can bring both the editor state and the history
 * back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/control_table.h"
#include "core/editor_state.h"
#include "edit/history.h"
#include "edit/session_record.h"
#include "platform/disk_testing.h"
#include "sound/scratch_store.h"
#include "support/edit_checks.h"
#include "support/edit_reference.h"
#include "support/edit_state.h"
#include "support/scratch_dir.h"
#include "support/work_area.h"

namespace {

class HistoryTest : public ScratchDirTest {
protected:
    void SetUp() override {
        // The base class goes first so that the scratch directory is there before a record can be
        // written. The history is global and would otherwise carry steps over from an earlier
        // test.
        ScratchDirTest::SetUp();
        history = {};
        keep_history(write_session_record);
    }
    void TearDown() override {
        // Undoes SetUp in reverse order, so that no record is written any more once the base class
        // takes the directory down.
        keep_history(nullptr);
        history = {};
        ScratchDirTest::TearDown();
    }
    // A work area of `count` samples with two buffers, the part marked.
    void set_up(uint32_t count, uint32_t m1, uint32_t m2) {
        // The history is left alone here, so tests that set up more than once empty it themselves.
        make_work_area(reference_noise(count, count));
        make_buffer(2, reference_noise(3000, 2));
        make_buffer(3, reference_noise(900, 3));
        editor.insert_buffer = 2;
        editor.overwrite_buffer = 3;
        editor.append_buffer = 2;
        editor.mix_buffer = 3;
        // Buffer 4 is not one of the two made above, unlike the buffers the other edits are given.
        editor.read_buffer = 4;
        mark_samples(m1, m2);
    }
};

struct Edit {
    const char* name;
    Control control;
    uint8_t EditorState::*whole = nullptr;  // the scope toggle set to whole
};

// Rows without a third entry leave the scope toggles alone. The names serve only to label a
// failure.
const Edit edits[] = {
    {"Soundless", Control::soundless},
    {"Delete", Control::delete_part},
    {"Speed Down", Control::speed_down},
    {"Speed Up", Control::speed_up},
    {"File Packen", Control::pack},
    {"Hall part", Control::hall},
    {"Echo whole", Control::echo, &EditorState::echo_whole},
    {"Roomsound part", Control::room},
    {"Volume Up part", Control::volume_up},
    {"Volume Up whole", Control::volume_up, &EditorState::volume_up_whole},
    {"Volume Down part", Control::volume_down},
    {"Fade In whole", Control::fade_in, &EditorState::fade_in_whole},
    {"Fade Out part", Control::fade_out},
    {"Backwards part", Control::reverse},
    {"Backwards whole", Control::reverse, &EditorState::reverse_whole},
    {"Low Filter whole", Control::filter, &EditorState::filter_whole},
    {"Read In", Control::read_in},
    {"Insert", Control::insert},
    {"Paste", Control::paste},
    {"Merge", Control::merge},
    {"Mix inside", Control::mix},
    {"Hall whole", Control::hall, &EditorState::hall_whole},
};

TEST_F(HistoryTest, EveryEditIsUndoneAndRedoneByteForByte) {
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        history = {};
        set_up(60000, 10000, 30000);
        // Set before the first snapshot, so that the toggle itself cannot count as a change made
        // by the edit.
        if (edit.whole != nullptr) editor.*edit.whole = 1;
        const EditState before = edit_state();
        run_command(edit.control);
        ASSERT_EQ(editor.message_code, message_none);
        const EditState after = edit_state();
        // An edit that did nothing would pass all the comparisons below, so it has to be caught
        // here.
        ASSERT_NE(after, before) << "the edit changes something";
        ASSERT_TRUE(undo_available());
        ASSERT_TRUE(undo_step());
        EXPECT_EQ(edit_state(), before);
        expect_consistent_work_area();
        // The history began empty, so a single undo must use it up. An edit that recorded two
        // steps would fail here.
        EXPECT_FALSE(undo_available());
        ASSERT_TRUE(redo_step());
        EXPECT_EQ(edit_state(), after);
        expect_consistent_work_area();
        EXPECT_FALSE(redo_available());
        EXPECT_FALSE(file_exists(kept_bytes_file));
        // The toggle is global and set_up does not reset it, so it is put back for the rows that
        // follow.
        if (edit.whole != nullptr) editor.*edit.whole = 0;
    }
}

// Parts of more than one block and at most half the work area are reversed
// in place: blocks from both ends, and a middle left between them or none.
TEST_F(HistoryTest, BackwardsOnLongPartsOfAtMostHalfIsUndoneAndRedoneByteForByte) {
    struct Part {
        uint32_t m1;
        uint32_t m2;
    };
    // The lengths are 90001, 80000 and 110001. In the odd ones the middle sample keeps its place,
    // and the last part is exactly half of the 220002 samples and ends with the work area.
    for (const Part part : {Part{1000, 91001}, Part{0, 80000}, Part{110001, 220002}}) {
        SCOPED_TRACE(part.m1);
        history = {};
        set_up(220002, part.m1, part.m2);
        const EditState before = edit_state();
        run_command(Control::reverse);
        ASSERT_EQ(editor.message_code, message_none);
        const EditState after = edit_state();
        ASSERT_NE(after, before);
        ASSERT_TRUE(undo_step());
        EXPECT_EQ(edit_state(), before);
        expect_consistent_work_area();
        ASSERT_TRUE(redo_step());
        EXPECT_EQ(edit_state(), after);
        expect_consistent_work_area();
        EXPECT_FALSE(file_exists(kept_bytes_file));
    }
}

TEST_F(HistoryTest, AMixPastTheEndAndTwentyEditsWalkBackThroughEveryState) {
    set_up(50000, 40000, 49000);
    // states[i] is the state after i edits, so the 20 edits below give 21 entries, with the
    // untouched start at index 0.
    std::vector<EditState> states{edit_state()};
    const Control walk[] = {Control::mix,       Control::volume_up, Control::reverse, Control::merge,
                            Control::read_in,   Control::insert,    Control::soundless, Control::speed_down,
                            Control::fade_out,  Control::paste,     Control::volume_down, Control::delete_part,
                            Control::hall,      Control::filter,    Control::speed_up, Control::echo,
                            Control::fade_in,   Control::room,      Control::pack,     Control::mix};
    for (const Control control : walk) {
        // An edit can redraw the whole view and so move the marks, which is why they are set again
        // before each one.
        mark_samples(1000, 9000);
        run_command(control);
        ASSERT_EQ(editor.message_code, message_none) << static_cast<int>(control);
        states.push_back(edit_state());
    }
    // Each command must have recorded exactly one step, or the walk back would no longer line up
    // with the snapshots.
    ASSERT_EQ(history.cursor, std::size(walk));
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(undo_step());
        EXPECT_EQ(edit_state(), states[i - 1]) << "undone back to state " << i - 1;
    }
    // The cursor is at 0, and the call reports that nothing is left by returning false.
    EXPECT_FALSE(undo_step());
    for (std::size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(redo_step());
        EXPECT_EQ(edit_state(), states[i]) << "redone to state " << i;
    }
}

TEST_F(HistoryTest, ANewEditAfterAnUndoDropsWhatCouldBeRedone) {
    set_up(20000, 1000, 5000);
    run_command(Control::volume_up);
    run_command(Control::delete_part);
    // This is the state after Volume Up, with Delete undone. An ASSERT cannot stand in a lambda
    // that returns a value, so a failed undo shows at the redo check that follows.
    const EditState after_first = [] {
        undo_step();
        return edit_state();
    }();
    ASSERT_TRUE(redo_available());
    run_command(Control::reverse);
    EXPECT_FALSE(redo_available());
    // Backwards has taken the place of the undone Delete, which leaves Volume Up and Backwards.
    EXPECT_EQ(history.steps.size(), 2u);
    ASSERT_TRUE(undo_step());
    EXPECT_EQ(edit_state(), after_first);
    // Only the files of the two steps are left.
    int files = 0;
    // Looks at each possible file number, so a file left over from the dropped Delete would be
    // counted too. Backwards keeps its file although it is undone, because it can still be redone.
    for (int number = 0; number < undo_files; ++number) files += file_exists(undo_file_name(number)) ? 1 : 0;
    EXPECT_EQ(files, 2);
}

// The position of the saved work area is taken while nothing is unsaved and
// follows the steps as the oldest go; it is lost with the step before it.
TEST_F(HistoryTest, TheSavedWorkAreaFollowsTheStepsAsTheOldestGo) {
    // The edit (0 to 2) before which the work area was saved, and the cursor
    // that stands for it once the oldest step has gone (-1: none).
    const std::pair<int, int> cases[] = {{0, -1}, {1, 0}, {2, 1}};
    // Three edits leave the cursor at 3, and dropping the oldest step lowers each position by one.
    // Saved before edit 1 means position 1, which becomes 0; saved before edit 0 means position 0,
    // which no undo can reach any more.
    for (const auto& [saved_before, position] : cases) {
        SCOPED_TRACE(saved_before);
        set_up(20000, 1000, 5000);
        clear_history();
        for (int edit = 0; edit < 3; ++edit) {
            // Only the chosen edit starts with nothing unsaved, so only there can the saved
            // position be taken.
            editor.work_area_changed = edit != saved_before;
            run_command(Control::volume_down);
        }
        // The present state counts as unsaved, so a position found below must be the one taken
        // during the edits.
        editor.work_area_changed = true;
        ASSERT_TRUE(drop_oldest_step());
        int found = -1;
        // The check comes before the test for a further undo, so the oldest state is looked at
        // too: cursors 2, 1 and 0.
        for (;;) {
            if (at_saved_work_area()) found = static_cast<int>(history.cursor);
            if (!undo_available()) break;
            ASSERT_TRUE(undo_step());
        }
        EXPECT_EQ(found, position);
    }
}

TEST_F(HistoryTest, ARefusedEditLeavesNoStep) {
    set_up(20000, 1000, 5000);
    editor.insert_buffer = 77;  // no such buffer
    run_command(Control::insert);
    EXPECT_EQ(editor.message_code, message_missing_buffer);
    EXPECT_FALSE(undo_available());
}

TEST_F(HistoryTest, TheSessionRecordReadsBackWhatItWrote) {
    set_up(20000, 1000, 5000);
    editor.file_name = "take one.voc";
    // The record is read line by line, so a line break inside a value must not end the field
    // early.
    editor.file_path = "/home/user/sounds\nwith a line break";
    editor.paths_of_this_run = {"/a/b.voc", "/c d/e.wav"};
    editor.echo_intensity = 2;
    editor.save_format = 2;
    editor.mix_buffer = 999;
    run_command(Control::volume_up);
    run_command(Control::delete_part);
    // One undo leaves two steps with the cursor at 1, so the record cannot pass by mixing up the
    // cursor and the number of steps.
    undo_step();
    const std::string text = session_record_text();
    const EditorState written = editor;
    const History kept = history;
    reset_editor_state();
    history = {};
    // Nothing in this test writes the file itself. The function registered in SetUp did so as the
    // history changed, and the text compared below matches only if that included the undo.
    ASSERT_TRUE(read_session_record());
    EXPECT_EQ(editor.file_name, written.file_name);
    EXPECT_EQ(editor.file_path, written.file_path);
    EXPECT_EQ(editor.paths_of_this_run, written.paths_of_this_run);
    EXPECT_EQ(editor.echo_intensity, 2);
    EXPECT_EQ(editor.save_format, 2);
    EXPECT_EQ(editor.mix_buffer, 999);
    EXPECT_EQ(history.cursor, kept.cursor);
    EXPECT_EQ(history.steps.size(), kept.steps.size());
    EXPECT_EQ(session_record_text(), text);
}

// A session taken back after a crash still holds its unsaved changes, and
// one saved before it does not.
TEST_F(HistoryTest, TheSessionRecordKeepsWhetherTheWorkAreaHasChanged) {
    set_up(20000, 1000, 5000);
    run_command(Control::volume_up);
    for (const bool changed : {true, false}) {
        editor.work_area_changed = changed;
        write_session_record();
        // Turned round after writing, so that a read that ignored the flag would leave the wrong
        // value.
        editor.work_area_changed = !changed;
        ASSERT_TRUE(read_session_record());
        EXPECT_EQ(editor.work_area_changed, changed);
    }
}

TEST_F(HistoryTest, ARecordThatIsCutShortOrOutOfRangeIsNone) {
    set_up(20000, 1000, 5000);
    run_command(Control::volume_up);
    const std::string text = session_record_text();
    const EditorState written = editor;
    // Most texts are a good record with one thing changed. The first loses its last four
    // characters, which are the closing "end" line.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"cut before its end", text.substr(0, text.size() - 4)},
        {"another first line", "tonspindel session 2" + text.substr(text.find('\n'))},
        {"a toggle of 2", [&] {
             // The replacement has the same length as the original. If the field were no longer in
             // the record, find would return npos and replace would throw, so the case cannot
             // quietly test an unchanged text.
             std::string t = text;
             t.replace(t.find("play_whole 0"), 12, "play_whole 2");
             return t;
         }()},
        {"a cursor past the steps", [&] {
             // The record holds one step, so 1 is the highest cursor it allows.
             std::string t = text;
             t.replace(t.find("cursor 1"), 8, "cursor 2");
             return t;
         }()},
        {"a field it does not know", "tonspindel session 1\nwhat 1\ncursor 0\nend\n"},
        {"a text that is not hexadecimal", "tonspindel session 1\nfile_name xzz\ncursor 0\nend\n"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        // A refused record must leave the state as it was. A record taken field by field until the
        // error would show as a changed value here.
        editor.echo_intensity = 1;
        EXPECT_FALSE(take_session_record_text(c.text)) << c.what;
        EXPECT_EQ(editor.echo_intensity, 1) << c.what << ": the state stays";
    }
    // The unchanged text is accepted, so the refusals above come from the changes and not from the
    // base record.
    EXPECT_TRUE(take_session_record_text(text));
    EXPECT_EQ(editor.echo_intensity, written.echo_intensity);
}

}  // namespace

namespace {

// Counts the files on disk without asking the history, so that a file no step refers to any more
// is found as well.
int step_files() {
    int files = 0;
    for (int number = 0; number < undo_files; ++number) files += file_exists(undo_file_name(number)) ? 1 : 0;
    return files;
}

TEST_F(HistoryTest, TheFreeSpaceRuleDropsTheOldestStepsOnlyWhereThatGivesEnough) {
    set_up(120000, 1000, 21000);
    run_command(Control::volume_up);  // a step of 20000 bytes
    mark_samples(1000, 21000);
    run_command(Control::reverse);  // and one more
    ASSERT_EQ(history.steps.size(), 2u);
    // This comes to 120040 bytes. The two steps hold about 20000 bytes each, so 50000 missing
    // bytes cannot be made up even by dropping both, while 100 missing bytes are covered by the
    // oldest alone.
    const std::uint64_t bound = uint64_t{editor.sample_count} + 40;  // Backwards' own bound

    // More missing than both steps hold: refused, nothing dropped, nothing written.
    set_free_disk_space_for_tests(static_cast<uint32_t>(bound - 50000));
    const EditState before = edit_state();
    mark_samples(1000, 21000);
    run_command(Control::reverse);
    EXPECT_EQ(editor.message_code, message_disk_full);
    EXPECT_EQ(history.steps.size(), 2u);
    EXPECT_EQ(step_files(), 2);
    EXPECT_EQ(edit_state(), before);

    // Less missing than the oldest step holds: it alone goes (the free space
    // set here does not grow with it, so the edit is still refused).
    editor.message_code = message_none;
    // The file number identifies the step, which moves from index 1 to index 0 when the oldest
    // goes.
    const uint16_t newer = history.steps[1].file;
    set_free_disk_space_for_tests(static_cast<uint32_t>(bound - 100));
    mark_samples(1000, 21000);
    run_command(Control::reverse);
    // Lifted before the first ASSERT, which would otherwise leave the test with the made-up free
    // space still in force.
    set_free_disk_space_for_tests(std::nullopt);
    ASSERT_EQ(history.steps.size(), 1u);
    EXPECT_EQ(history.steps[0].file, newer);
    EXPECT_EQ(step_files(), 1);
}

}  // namespace
