// The mark of unsaved changes: what sets it, what clears it, and the
// asterisk the name field shows for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/control_table.h"
#include "app/history_commands.h"
#include "app/loop_state.h"
#include "core/editor_state.h"
#include "edit/history.h"
#include "edit/session_record.h"
#include "platform/cp437.h"
#include "platform/disk_testing.h"
#include "platform/graphics.h"
#include "platform/pointer_testing.h"
#include "platform/process_testing.h"
#include "platform/quit.h"
#include "sound/loading.h"
#include "sound/scratch_store.h"
#include "support/app_session.h"
#include "support/dialog_clicks.h"
#include "support/scratch_dir.h"
#include "support/screen_compare.h"
#include "support/work_area.h"
#include "ui/file_selector.h"
#include "ui/main_screen_layout.h"
#include "ui/message_box.h"
#include "ui/question_box.h"
#include "ui/readouts.h"
#include "ui/setup_dialog.h"
#include "ui/wave_view.h"

namespace {

constexpr int glyph_width = 8;

class UnsavedChangesTest : public ScratchDirTest {
protected:
    void TearDown() override {
        set_free_disk_space_for_tests(std::nullopt);
        ScratchDirTest::TearDown();
    }
    // A sample loaded from song.voc, with buffer 1 there and a part marked.
    void enter() {
        enter_main_screen(ramp(3000));
        editor.file_path = dir + "/song.voc";
        editor.file_name = "song.voc";
        write_file_bytes("song.voc", voice_file_bytes(ramp(3000)));
        draw_name_field();
        make_buffer(1, std::vector<uint8_t>(700, 40));
        set_marks(100, 400);
    }
};

// Glyph cell n (from 0) of the name field: anything but the field's colour
// drawn there. Its first column can hold the shadow of the glyph before.
bool glyph_drawn_in_cell(int n) {
    const int x1 = name_field.text.x + n * glyph_width + 1;
    const int x2 = std::min(x1 + glyph_width - 2, name_field.bar.x2);
    const int pixels = (x2 - x1 + 1) * (name_field.bar.y2 - name_field.bar.y1 + 1);
    return count_colour(x1, name_field.bar.y1, x2, name_field.bar.y2, 11) < pixels;
}

// "song.voc" fills cells 0 to 7; the asterisk stands in cell 8.
bool asterisk_shown() { return glyph_drawn_in_cell(8); }

}  // namespace

TEST_F(UnsavedChangesTest, EveryEditThatChangesTheWorkAreaMarksIt) {
    for (const Control control :
         {Control::soundless, Control::delete_part, Control::speed_down, Control::speed_up, Control::pack,
          Control::hall, Control::echo, Control::room, Control::volume_up, Control::volume_down, Control::fade_in,
          Control::fade_out, Control::reverse, Control::filter, Control::insert, Control::paste, Control::merge,
          Control::mix}) {
        SCOPED_TRACE(static_cast<int>(control));
        enter();
        const std::vector<uint8_t> before = read_file_bytes("daten.tmp");
        ASSERT_FALSE(asterisk_shown());
        run_command(control);
        EXPECT_EQ(editor.message_code, message_none);
        EXPECT_NE(read_file_bytes("daten.tmp"), before) << "the edit changed nothing";
        EXPECT_TRUE(editor.work_area_changed);
        EXPECT_TRUE(asterisk_shown());
        EXPECT_FALSE(glyph_drawn_in_cell(9));
    }
}

// A refused edit leaves everything as it was, the mark too; so do the
// commands that change no work area (a buffer is not saved by File Save).
TEST_F(UnsavedChangesTest, ARefusalOrACommandThatLeavesTheWorkAreaLeavesNoMark) {
    struct Case {
        const char* name;
        Control control;
        void (*arrange)();
    };
    const Case cases[] = {
        {"insert of a missing buffer", Control::insert, [] { editor.insert_buffer = 7; }},
        {"mix of a missing buffer", Control::mix, [] { editor.mix_buffer = 7; }},
        {"packing below 6000 Hz", Control::pack, [] { editor.sample_rate = 5000; }},
        {"echo on a full disk", Control::echo, [] { set_free_disk_space_for_tests(100); }},
        {"reverse on a full disk", Control::reverse, [] { set_free_disk_space_for_tests(100); }},
        {"read in", Control::read_in, [] {}},
        {"show part", Control::show_part, [] {}},
        {"show full", Control::show_full, [] {}},
        {"save buffer", Control::save_buffer, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enter();
        c.arrange();
        run_command(c.control);
        set_free_disk_space_for_tests(std::nullopt);
        editor.message_code = message_none;
        EXPECT_FALSE(editor.work_area_changed);
        EXPECT_FALSE(asterisk_shown());
    }
}

TEST_F(UnsavedChangesTest, FileSaveClearsTheMarkOnlyWhenTheFileIsWritten) {
    enter();
    run_command(Control::volume_up);
    ASSERT_TRUE(editor.work_area_changed);

    // The directory of the loaded file has gone: nothing written.
    editor.file_path = dir + "/gone/song.voc";
    run_command(Control::save);
    EXPECT_EQ(editor.message_code, message_save_failed);
    editor.message_code = message_none;
    EXPECT_TRUE(editor.work_area_changed);
    EXPECT_TRUE(asterisk_shown());

    editor.file_path = dir + "/song.voc";
    EXPECT_FALSE(run_main_loop(click_box(control_box(Control::save))));
    EXPECT_EQ(editor.message_code, message_none);
    EXPECT_FALSE(editor.work_area_changed);
    EXPECT_FALSE(asterisk_shown());
    EXPECT_EQ(read_file_bytes("song.voc").size(), read_file_bytes("daten.tmp").size());
}

TEST_F(UnsavedChangesTest, ALoadClearsTheMarkAndARefusedOneKeepsIt) {
    enter();
    run_command(Control::fade_out);
    write_file_bytes("other.voc", voice_file_bytes(ramp(500)));
    write_file_bytes("text.voc", {'n', 'o', ' ', 'v', 'o', 'i', 'c', 'e'});

    EXPECT_FALSE(load_named_file(dir + "/text.voc"));
    editor.message_code = message_none;
    EXPECT_TRUE(editor.work_area_changed);

    load_dropped_file(dir + "/other.voc");
    EXPECT_FALSE(editor.work_area_changed);
    EXPECT_EQ(editor.file_name, "other.voc");
    EXPECT_FALSE(glyph_drawn_in_cell(9)) << "other.voc and no asterisk";
}

// Undo and redo walk the mark with the work area: back where the last load
// or File Save left it, there is nothing to save, whatever buffers changed
// on the way; a new edit after undoing past a save leaves no way back to
// the saved work area.
TEST_F(UnsavedChangesTest, UndoingBackToTheSavedWorkAreaTakesTheMarkAway) {
    keep_history(write_session_record);
    enter();
    const auto marked = [] { return editor.work_area_changed && asterisk_shown(); };
    const auto unmarked = [] { return !editor.work_area_changed && !asterisk_shown(); };

    run_command(Control::volume_up);
    ASSERT_TRUE(marked());
    undo_command();
    EXPECT_TRUE(unmarked()) << "back to the loaded work area";
    redo_command();
    EXPECT_TRUE(marked());

    // Saved after the volume: the loaded work area is now the changed one.
    EXPECT_FALSE(run_main_loop(click_box(control_box(Control::save))));
    ASSERT_TRUE(unmarked());
    run_command(Control::read_in);  // a buffer's step between
    run_command(Control::fade_in);
    ASSERT_TRUE(marked());
    undo_command();
    EXPECT_TRUE(unmarked()) << "only a buffer's step from the saved work area";
    undo_command();
    EXPECT_TRUE(unmarked()) << "the buffer's step undone";
    undo_command();
    EXPECT_TRUE(marked()) << "before the saved volume";
    redo_command();
    EXPECT_TRUE(unmarked());

    // The saved work area among the steps a new edit drops.
    undo_command();
    run_command(Control::volume_down);
    EXPECT_TRUE(marked());
    undo_command();
    EXPECT_TRUE(marked()) << "the saved work area cannot come back";
    keep_history(nullptr);
}

// A name that fills the field gives its last glyph to the asterisk, which
// stays inside the field.
TEST_F(UnsavedChangesTest, TheAsteriskOfALongNameStaysInTheField) {
    enter();
    editor.file_name = "recording_2024_01.voc";
    draw_name_field();
    const std::vector<uint8_t> unmarked = screen_area(name_field.bar.x1, name_field.bar.y1, name_field.bar.x2,
                                                      name_field.bar.y2);
    editor.work_area_changed = true;
    draw_name_field();
    const std::vector<uint8_t> marked = screen_area(name_field.bar.x1, name_field.bar.y1, name_field.bar.x2,
                                                    name_field.bar.y2);
    EXPECT_NE(marked, unmarked);

    // The last cell holds the asterisk: the same glyph drawn alone there.
    const int last_cell_x = name_field.text.x + 12 * glyph_width;
    set_fill(11);
    fill_bar(last_cell_x, name_field.bar.y1, name_field.bar.x2, name_field.bar.y2);
    set_colour(8);
    draw_text(last_cell_x, name_field.text.y, "*");
    set_colour(15);
    draw_text(last_cell_x + 1, name_field.text.y + 1, "*");
    EXPECT_EQ(screen_area(name_field.bar.x1, name_field.bar.y1, name_field.bar.x2, name_field.bar.y2), marked);
}

TEST_F(UnsavedChangesTest, TheNameFieldWithTheMarkLooksAsItsGoldenScreenshot) {
    enter();
    run_command(Control::reverse);
    EXPECT_TRUE(screen_matches_golden(golden_path("ui", "main_screen_changed")));
}

namespace {

std::vector<PointerPoll> answer(SaveAnswer given) { return click_box(save_question_button(given)); }
std::vector<PointerPoll> key(Key pressed) { return {PointerPoll{0, 620, 290, pressed}}; }

// The samples of a voice file of one block, as File Save writes it.
std::vector<uint8_t> saved_samples(const std::string& path) {
    const std::vector<uint8_t> bytes = read_file_bytes(path);
    if (bytes.size() < work_area_overhead) return {};
    return {bytes.begin() + work_area_data_offset, bytes.end() - 1};
}

struct AnswerCase {
    SaveAnswer answer;
    bool goes_on;  // the editor ends, or loads the other file
    bool saved;
};

constexpr AnswerCase answer_cases[] = {
    {SaveAnswer::save, true, true},
    {SaveAnswer::dont_save, true, false},
    {SaveAnswer::cancel, false, false},
};

}  // namespace

// EXIT (its button and Ctrl+Q) and a closed window ask first; Cancel leaves
// everything as it was, EXIT released again.
TEST_F(UnsavedChangesTest, EndingOverChangesAsksAndDoesWhatTheAnswerSays) {
    struct Way {
        const char* name;
        std::vector<PointerPoll> polls;
        bool window_closed;
    };
    const Way ways[] = {
        {"EXIT", exit_polls(), false},
        {"Ctrl+Q", key(Key::ctrl_q), false},
        // The close comes with a poll that finds no button down.
        {"window closed", idle_poll(), true},
    };
    for (const Way& way : ways) {
        for (const AnswerCase& c : answer_cases) {
            SCOPED_TRACE(std::string(way.name) + " " + std::to_string(static_cast<int>(c.answer)));
            enter();
            run_command(Control::volume_up);
            const std::vector<uint8_t> edited = work_area_samples();
            const std::vector<uint8_t> screen = whole_screen();
            EXPECT_EQ(run_main_loop(script({way.polls, answer(c.answer)}), way.window_closed), c.goes_on);
            EXPECT_EQ(scripted_polls_left(), 0);
            EXPECT_EQ(saved_samples("song.voc"), c.saved ? edited : ramp(3000));
            EXPECT_EQ(editor.work_area_changed, !c.saved);
            EXPECT_EQ(work_area_samples(), edited);
            if (!c.goes_on) {
                EXPECT_EQ(loop_state.quit_requested, 0);
                EXPECT_EQ(whole_screen(), screen) << "the question gone, EXIT raised";
            }
        }
    }
}

TEST_F(UnsavedChangesTest, TheKeysAnswerTheQuestionBeforeTheEnd) {
    for (const AnswerCase& c : answer_cases) {
        const Key pressed = c.answer == SaveAnswer::save        ? Key::return_key
                            : c.answer == SaveAnswer::dont_save ? Key::n
                                                                : Key::escape;
        enter();
        run_command(Control::speed_up);
        const std::vector<uint8_t> edited = work_area_samples();
        EXPECT_EQ(run_main_loop(script({key(Key::ctrl_q), key(pressed)})), c.goes_on);
        EXPECT_EQ(saved_samples("song.voc"), c.saved ? edited : ramp(3000)) << static_cast<int>(pressed);
    }
}

// A save that fails shows its message, and the editor goes on.
TEST_F(UnsavedChangesTest, WhenTheSaveFailsNothingEnds) {
    for (const bool window_closed : {false, true}) {
        enter();
        run_command(Control::fade_in);
        editor.file_path = dir + "/gone/song.voc";
        const std::vector<PointerPoll> polls =
            script({window_closed ? idle_poll() : exit_polls(), answer(SaveAnswer::save), message_box_polls()});
        EXPECT_FALSE(run_main_loop(polls, window_closed)) << window_closed;
        EXPECT_EQ(scripted_polls_left(), 0) << "the message box came and went";
        EXPECT_EQ(editor.message_code, message_none);
        EXPECT_TRUE(editor.work_area_changed);
        EXPECT_FALSE(looks_pressed(control_box(Control::exit)));
        EXPECT_FALSE(file_exists(dir + "/gone"));
    }
}

TEST_F(UnsavedChangesTest, WithNothingChangedNothingIsAsked) {
    enter();
    EXPECT_TRUE(run_main_loop(script({exit_polls(), answer(SaveAnswer::cancel)})));
    EXPECT_EQ(scripted_polls_left(), 2);
    // The window closed: the quit handler runs at the first poll.
    enter();
    EXPECT_FALSE(run_main_loop(answer(SaveAnswer::cancel), true));
    EXPECT_EQ(scripted_polls_left(), 2);
    // A save leaves nothing to ask about.
    enter();
    run_command(Control::reverse);
    run_command(Control::save);
    EXPECT_TRUE(run_main_loop(script({exit_polls(), answer(SaveAnswer::cancel)})));
    EXPECT_EQ(scripted_polls_left(), 2);
}

// File Load asks before the selector opens: Save writes the file first,
// Cancel opens no selector at all.
TEST_F(UnsavedChangesTest, FileLoadOverChangesAsksBeforeTheSelector) {
    for (const AnswerCase& c : answer_cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        enter();
        write_file_bytes("other.voc", voice_file_bytes(std::vector<uint8_t>(500, 90)));
        run_command(Control::hall);
        const std::vector<uint8_t> edited = work_area_samples();
        const std::vector<PointerPoll> load = click_box(control_box(Control::load));
        const std::vector<PointerPoll> polls = c.goes_on ? script({load, answer(c.answer), choose_first_file_polls()})
                                                         : script({load, answer(c.answer)});
        EXPECT_FALSE(run_main_loop(polls));
        EXPECT_EQ(scripted_polls_left(), 0);
        EXPECT_EQ(editor.file_name, c.goes_on ? "other.voc" : "song.voc");
        EXPECT_EQ(work_area_samples(), c.goes_on ? std::vector<uint8_t>(500, 90) : edited);
        EXPECT_EQ(saved_samples("song.voc"), c.saved ? edited : ramp(3000));
        EXPECT_EQ(editor.work_area_changed, !c.goes_on);
        EXPECT_FALSE(looks_pressed(control_box(Control::load)));
    }

    // A save that fails shows its message instead of the selector.
    enter();
    run_command(Control::hall);
    editor.file_path = dir + "/gone/song.voc";
    EXPECT_FALSE(run_main_loop(
        script({click_box(control_box(Control::load)), answer(SaveAnswer::save), message_box_polls()})));
    EXPECT_EQ(scripted_polls_left(), 0);
    EXPECT_EQ(editor.file_name, "song.voc");
    EXPECT_TRUE(editor.work_area_changed);
}

// Not saved for a load that was then cancelled in the selector, the changes
// are still those of the loaded file, and saved there.
TEST_F(UnsavedChangesTest, AfterACancelledLoadTheChangesAreSavedToTheLoadedFile) {
    std::filesystem::create_directory("music");
    write_file_bytes("music/take.voc", voice_file_bytes(ramp(3000)));
    enter();
    ASSERT_TRUE(load_named_file(dir + "/music/take.voc"));
    show_whole_sample();
    run_command(Control::volume_down);
    const std::vector<uint8_t> edited = work_area_samples();
    EXPECT_FALSE(run_main_loop(
        script({click_box(control_box(Control::load)), answer(SaveAnswer::dont_save), cancel_selector_polls()})));
    EXPECT_EQ(editor.file_path, dir + "/music/take.voc");
    EXPECT_TRUE(run_main_loop(script({idle_poll(), answer(SaveAnswer::save)}), true));
    EXPECT_EQ(editor.message_code, message_none);
    EXPECT_EQ(saved_samples("music/take.voc"), edited);
    EXPECT_FALSE(file_exists("take.voc"));
}

// A window closed while a dialog or a box waits ends it as its Cancel (or
// its button) would, the screen under it restored, and the close is left
// for the main screen to ask about.
TEST_F(UnsavedChangesTest, AClosedWindowEndsTheDialogsAndBoxesForTheQuestion) {
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"setup dialog", [] { run_setup_dialog(); }},
        {"file selector", [] { EXPECT_EQ(choose_file(), 0); }},
        {"message box",
         [] {
             editor.message_code = message_disk_full;
             show_message_box();
             EXPECT_EQ(editor.message_code, message_none);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enter();
        run_command(Control::echo);
        const std::vector<uint8_t> screen = whole_screen();
        const uint8_t hall = editor.hall_intensity;
        clear_quit_request();
        request_window_close();
        use_scripted_pointer(script({idle_poll(), idle_poll(), idle_poll()}));
        try {
            c.run();
        } catch (const ProcessEnded&) {
            ADD_FAILURE() << "the close ended the program";
        }
        EXPECT_TRUE(window_close_held());
        EXPECT_EQ(whole_screen(), screen);
        EXPECT_EQ(editor.hall_intensity, hall);
        EXPECT_TRUE(take_window_close());
        EXPECT_FALSE(window_close_held());
    }
}
