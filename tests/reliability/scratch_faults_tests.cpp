// Every command button against every way a scratch file can fail to open:
// the work area removed, a non-empty directory standing under a scratch
// name, the directory made read-only. A click whose files cannot be had
// ends with its message box, the process lives, and the work area, the
// buffers and the loaded file are exactly as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/control_table.h"
#include "core/editor_state.h"
#include "platform/graphics.h"
#include "platform/pointer.h"
#include "sound/scratch_store.h"
#include "sound/sound_driver.h"
#include "support/app_session.h"
#include "support/as_nobody.h"
#include "support/dialog_clicks.h"
#include "support/directory_contents.h"
#include "support/disk_audio.h"
#include "support/work_area.h"
#include "ui/main_screen_layout.h"
#include "ui/message_box.h"
#include "ui/play_box.h"
#include "ui/play_box_testing.h"

namespace {

namespace fs = std::filesystem;

// Large enough that Backwards on the marked part goes through "netad.tmp".
constexpr uint32_t work_samples = 45000;
constexpr const char* source_name = "SOUND.VOC";

enum class FaultKind { work_area_removed, directory_under_name, read_only_directory };

struct Fault {
    const char* label;
    FaultKind kind;
    const char* name = "";  // of the directory put in the way
};

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.label; }

struct Button {
    std::string name;
    std::vector<PointerPoll> click;
    std::function<void()> set_up;
    bool reads_work_area = true;
    bool reads_buffer = false;     // buffer 1
    std::set<std::string> writes;  // scratch names it writes or renames to
    int failure_message = message_work_files;
};

// Idle polls away from every region, for a play, a recording or a box to
// wait through.
std::vector<PointerPoll> waiting(int count) { return std::vector<PointerPoll>(count, PointerPoll{0, 620, 290}); }

std::vector<Button> buttons() {
    const auto none = [] {};
    const std::set<std::string> pass{pass_file};
    const std::set<std::string> rebuild{rebuild_file};
    const std::set<std::string> play{play_file_name};
    const std::set<std::string> in_place{};
    // An in-place rewrite keeps the old bytes first; one of most of the work
    // area goes through the pass file.
    const std::set<std::string> kept{kept_bytes_file};
    // Hall, echo and room on most of the work area rebuild it, keeping only
    // its old end.
    const std::set<std::string> hall_like{pass_file, kept_bytes_file};
    // The recording stops at the right button.
    const std::vector<PointerPoll> record = script({click_box(control_box(Control::record)), waiting(50),
                                                    {PointerPoll{right_button, 620, 290}}, waiting(1)});
    return {
        {"Show Full", click_box(control_box(Control::show_full)), none, true, false, in_place},
        {"Show Part", click_box(control_box(Control::show_part)), none, true, false, in_place},
        {"Part Soundless", click_box(control_box(Control::soundless)), none, true, false, pass},
        {"Part Delete", click_box(control_box(Control::delete_part)), none, true, false, pass},
        {"Speed Down", click_box(control_box(Control::speed_down)), none, true, false, pass},
        {"Speed Up", click_box(control_box(Control::speed_up)), none, true, false, pass},
        {"File Packen", click_box(control_box(Control::pack)), none, true, false, pass},
        {"Hall part", click_box(control_box(Control::hall)), none, true, false, hall_like},
        {"Hall whole", click_box(control_box(Control::hall)), [] { editor.hall_whole = 1; }, true, false, hall_like},
        {"Echo part", click_box(control_box(Control::echo)), none, true, false, hall_like},
        {"Echo whole", click_box(control_box(Control::echo)), [] { editor.echo_whole = 1; }, true, false, hall_like},
        {"Roomsound part", click_box(control_box(Control::room)), none, true, false, hall_like},
        {"Roomsound whole", click_box(control_box(Control::room)), [] { editor.room_whole = 1; }, true, false, hall_like},
        {"Play part", click_box(control_box(Control::play)), none, true, false, play},
        {"Play whole", click_box(control_box(Control::play)), [] { editor.play_whole = 1; }, true, false, play},
        {"Volume Up", click_box(control_box(Control::volume_up)), none, true, false, pass},
        {"Volume Down", click_box(control_box(Control::volume_down)), none, true, false, pass},
        {"Fade In", click_box(control_box(Control::fade_in)), none, true, false, pass},
        {"Fade Out", click_box(control_box(Control::fade_out)), none, true, false, pass},
        {"Backwards part", click_box(control_box(Control::reverse)), none, true, false, pass},
        {"Backwards whole", click_box(control_box(Control::reverse)), [] { editor.reverse_whole = 1; }, true, false, pass},
        {"Low Filter", click_box(control_box(Control::filter)), none, true, false, pass},
        {"Read In", click_box(control_box(Control::read_in)), none, true, false, {pass_file, "001.tmp"}},
        {"Play Buffer", click_box(control_box(Control::play_buffer)), none, false, true, play},
        {"Record Voice", record, none, false, false, {recording_file, pass_file, "001.tmp"}},
        {"Save Buffer", click_box(control_box(Control::save_buffer)), none, false, true, {save_journal_file}, message_save_failed},
        {"Insert", click_box(control_box(Control::insert)), none, true, true, rebuild},
        {"Paste", click_box(control_box(Control::paste)), none, true, true, rebuild},
        {"Merge", click_box(control_box(Control::merge)), none, true, true, in_place},
        {"From M.1 Mix", click_box(control_box(Control::mix)), none, true, true, kept},
        {"File Save", click_box(control_box(Control::save)), none, true, false, {save_journal_file}, message_save_failed},
        {"File Load", script({click(530, 435), choose_first_file_polls()}), none, false, false,
         {new_header_file, pass_file}},
    };
}

// The message the click must end with; message_none when it has what it
// needs and runs.
int expected_message(const Button& button, const Fault& fault) {
    switch (fault.kind) {
    case FaultKind::work_area_removed:
        return button.reads_work_area ? button.failure_message : message_none;
    case FaultKind::directory_under_name:
        // A directory is no buffer.
        if (fault.name == buffer_file_name(1) && button.reads_buffer) return message_missing_buffer;
        return button.writes.contains(fault.name) ? button.failure_message : message_none;
    case FaultKind::read_only_directory:
        // Files there can still be rewritten; no name can be made anew.
        for (const std::string& name : button.writes) {
            if (!fs::exists(name)) return button.failure_message;
        }
        return message_none;
    }
    return message_none;
}

// A fresh directory, entered, with the main screen over a work area, the
// loaded file beside it and, when asked, buffer 1.
void enter_cell(const std::string& cell, bool with_buffer) {
    fs::create_directory(cell);
    fs::current_path(cell);
    reset_editor_state();
    const std::vector<uint8_t> samples = ramp(work_samples);
    enter_main_screen(samples);
    write_file_bytes(source_name, voice_file_bytes(samples));
    editor.file_path = cell + "/" + source_name;
    editor.file_name = source_name;
    if (with_buffer) make_buffer(1, std::vector<uint8_t>(3000, 201));
}

class ScratchFaultTest : public DiskAudioTest, public ::testing::WithParamInterface<Fault> {
protected:
    void SetUp() override {
        DiskAudioTest::SetUp();
        if (GetParam().kind == FaultKind::read_only_directory && geteuid() == 0) {
            // Root writes anywhere: the clicks run as nobody, who must reach
            // the cells and the sound files by their paths.
            ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
        }
        write_file_bytes(in_path, std::vector<uint8_t>(20000, 90));
        write_file_bytes(out_path, {});
        chmod(in_path.c_str(), 0666);
        chmod(out_path.c_str(), 0666);
        set_pass_pacing_for_tests(false);
        graphics_mode();
        ASSERT_EQ(driver_init(0x220, driver_scan_irq(0x220), 16), 0);
        driver_speaker(1);
    }

    // A fresh directory for one click with the work area, buffer 1 and the
    // loaded file, then the fault.
    std::string prepare_cell(const Button& button) {
        const std::string cell = dir + "/cell-" + std::to_string(++cells);
        const Fault& fault = GetParam();
        enter_cell(cell, !(fault.kind == FaultKind::directory_under_name && fault.name == buffer_file_name(1)));
        button.set_up();
        switch (fault.kind) {
        case FaultKind::work_area_removed:
            fs::remove(work_area_file);
            break;
        case FaultKind::directory_under_name:
            fs::create_directory(fault.name);
            write_file_bytes(std::string(fault.name) + "/keep", {1});
            break;
        case FaultKind::read_only_directory:
            if (geteuid() == 0) {
                for (const fs::directory_entry& entry : fs::directory_iterator(cell)) {
                    EXPECT_EQ(chown(entry.path().c_str(), nobody_user, nobody_group), 0);
                }
                EXPECT_EQ(chown(cell.c_str(), nobody_user, nobody_group), 0);
            }
            EXPECT_EQ(chmod(cell.c_str(), 0555), 0);
            break;
        }
        return cell;
    }

    // The click, as nobody where the directory is read-only and the test
    // runs as root.
    void click_in_cell(const Button& button) {
        const AsNobody nobody(GetParam().kind == FaultKind::read_only_directory && geteuid() == 0);
        ASSERT_TRUE(nobody.ok());
        run_main_loop(button.click + waiting(20000));
        // A play the polls ran out in goes on: the next click needs the card.
        driver_stop();
        EXPECT_TRUE(driver_finishes());
    }

    int cells = 0;
};

TEST_P(ScratchFaultTest, EveryClickEndsWithItsMessageAndChangesNothing) {
    for (const Button& button : buttons()) {
        SCOPED_TRACE(button.name);
        const std::string cell = prepare_cell(button);
        const int expected = expected_message(button, GetParam());
        const DirectoryContents before = directory_contents(cell);
        const uint32_t count_before = editor.sample_count;

        click_in_cell(button);

        // The box waits for its button when the polls run out.
        EXPECT_EQ(editor.message_code, expected);
        if (expected != message_none) {
            EXPECT_EQ(read_pixel(300, 110), 3) << "the message box's face";
            EXPECT_TRUE(same_contents(before, directory_contents(cell))) << "every file as it was";
            EXPECT_EQ(editor.sample_count, count_before);
        }
        if (button.name != "File Save") {
            EXPECT_EQ(read_file_bytes(cell + "/" + source_name), before.at(source_name)) << "the loaded file";
        }
        chmod(cell.c_str(), 0755);
        fs::current_path(dir);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ScratchFaultTest,
    ::testing::Values(Fault{"work area removed", FaultKind::work_area_removed},
                      Fault{"directory under netad.tmp", FaultKind::directory_under_name, "netad.tmp"},
                      Fault{"directory under 2616.tmp", FaultKind::directory_under_name, "2616.tmp"},
                      Fault{"directory under 14041212.tmp", FaultKind::directory_under_name, "14041212.tmp"},
                      Fault{"directory under fpok.tmp", FaultKind::directory_under_name, "fpok.tmp"},
                      Fault{"directory under 001.tmp", FaultKind::directory_under_name, "001.tmp"},
                      Fault{"directory under alt.tmp", FaultKind::directory_under_name, "alt.tmp"},
                      Fault{"read-only directory", FaultKind::read_only_directory}),
    [](const ::testing::TestParamInfo<Fault>& param_info) {
        std::string name = param_info.param.label;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });


// A symbolic link or a pipe under a scratch name: nothing is ever written
// through the link nor waited for on the pipe. Whatever the click ends with,
// the file the link names is as it was, and a click that ends with a message
// changed nothing.
enum class EntryKind { symlink, pipe };

struct StrangeEntry {
    EntryKind kind;
    const char* name;
};

void PrintTo(const StrangeEntry& entry, std::ostream* out) {
    *out << (entry.kind == EntryKind::symlink ? "link " : "pipe ") << entry.name;
}

class ScratchEntryTest : public DiskAudioTest, public ::testing::WithParamInterface<StrangeEntry> {
protected:
    void SetUp() override {
        DiskAudioTest::SetUp();
        ready_card_for_clicks();
    }
};

TEST_P(ScratchEntryTest, NothingIsWrittenThroughALinkNorWaitedForOnAPipe) {
    const StrangeEntry& entry = GetParam();
    const std::vector<uint8_t> decoy_bytes = voice_file_bytes(std::vector<uint8_t>(500, 7));
    int cells = 0;
    for (const Button& button : buttons()) {
        SCOPED_TRACE(button.name);
        const std::string cell = dir + "/cell-" + std::to_string(++cells);
        const std::string decoy = dir + "/decoy-" + std::to_string(cells);
        write_file_bytes(decoy, decoy_bytes);
        enter_cell(cell, entry.name != buffer_file_name(1));
        button.set_up();
        fs::remove(entry.name);
        if (entry.kind == EntryKind::symlink) {
            fs::create_symlink(decoy, entry.name);
        } else {
            ASSERT_EQ(mkfifo(entry.name, 0644), 0);
        }
        // The strange entry itself may go: it stands under a name of ours.
        const auto without_entry = [&entry](DirectoryContents contents) {
            contents.erase(std::string(entry.name) + "@");
            contents.erase(std::string(entry.name) + "|");
            return contents;
        };
        const DirectoryContents before = without_entry(directory_contents(cell));
        const uint32_t count_before = editor.sample_count;

        run_main_loop(button.click + waiting(20000));
        driver_stop();
        EXPECT_TRUE(driver_finishes());

        EXPECT_EQ(read_file_bytes(decoy), decoy_bytes) << "the file the link names";
        if (editor.message_code != message_none) {
            EXPECT_TRUE(same_contents(before, without_entry(directory_contents(cell)))) << "every file as it was";
            EXPECT_EQ(editor.sample_count, count_before);
        }
        fs::current_path(dir);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ScratchEntryTest,
    ::testing::ValuesIn([] {
        std::vector<StrangeEntry> entries;
        for (EntryKind kind : {EntryKind::symlink, EntryKind::pipe}) {
            for (const char* name : {work_area_file, header_file, play_file_name, pass_file, rebuild_file,
                                     recording_file, new_header_file, kept_bytes_file, save_journal_file, "001.tmp"}) {
                entries.push_back({kind, name});
            }
        }
        return entries;
    }()),
    [](const ::testing::TestParamInfo<StrangeEntry>& param_info) {
        std::string name = std::string(param_info.param.kind == EntryKind::symlink ? "link_" : "pipe_") +
                           param_info.param.name;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

}  // namespace
