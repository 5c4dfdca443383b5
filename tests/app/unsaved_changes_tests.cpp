// The mark of unsaved changes: what sets it, what clears it, and the
// asterisk the name field shows for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/control_table.h"
#include "core/editor_state.h"
#include "platform/cp437.h"
#include "platform/disk_testing.h"
#include "platform/graphics.h"
#include "sound/loading.h"
#include "support/app_session.h"
#include "support/dialog_clicks.h"
#include "support/scratch_dir.h"
#include "support/screen_compare.h"
#include "support/work_area.h"
#include "ui/main_screen_layout.h"
#include "ui/readouts.h"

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
        editor.work_area_changed = false;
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
