// Every command button against a disk that fails under it: a read error, a
// file that ends early or a write that fails, at a chosen offset of each file
// the button reads or writes. A click that meets a fault ends with its
// message and leaves the work area, the buffers and the loaded file exactly
// as they were; one that does not meet it, and every click on a disk whose
// reads come in short pieces, ends exactly as on a sound disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/control_table.h"
#include "core/editor_state.h"
#include "platform/graphics.h"
#include "platform/pointer.h"
#include "sound/saving.h"
#include "sound/scratch_store.h"
#include "sound/sound_driver.h"
#include "support/app_session.h"
#include "support/dialog_clicks.h"
#include "support/directory_contents.h"
#include "support/disk_audio.h"
#include "support/disk_faults.h"
#include "support/edit_checks.h"
#include "support/work_area.h"
#include "ui/main_screen_layout.h"
#include "ui/play_box.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t work_samples = 45000;
constexpr uint32_t buffer_samples_count = 3000;
constexpr const char* source_name = "SOUND.VOC";
// A sample inside every marked part and every whole range below.
constexpr uint64_t inside_work_area = work_area_data_offset + 20000;

struct Button {
    std::string name;
    std::vector<PointerPoll> click;
    std::function<void()> set_up;
    std::set<std::string> reads;   // files it reads across the faulted offsets
    std::set<std::string> writes;  // files it writes past them
    int read_message = message_work_files_unreadable;
    int write_message = message_disk_full;
    std::set<std::string> reads_beyond = {};  // files it reads only after the faulted offsets
};

// The cell's files. A play that the polls cut off (on a loaded machine the
// card may take longer to stop than the polls last) leaves its play file,
// as a run ended during a play does; it is no result of the click.
DirectoryContents settled_contents(const std::string& cell) {
    DirectoryContents contents = directory_contents(cell);
    contents.erase(play_file_name);
    return contents;
}

// The process's open descriptors of files in the cell: every one an
// operation opens, failed or not, is closed when its click has ended (the
// sound device's own files lie elsewhere). The cell itself, held open as the
// scratch directory, does not count.
int open_descriptors_in(const std::string& cell) {
    int count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = fs::read_symlink(entry.path(), error).string();
        if (!error && target.starts_with(cell + "/")) ++count;
    }
    return count;
}

std::vector<PointerPoll> waiting(int count) { return std::vector<PointerPoll>(count, PointerPoll{0, 620, 290}); }

const std::string work = work_area_file;
const std::string buffer = buffer_file_name(1);
const std::string header = header_file;
const std::string pass = pass_file;
const std::string rebuild = rebuild_file;
const std::string kept = kept_bytes_file;
const std::string saved_temporary = std::string(save_temporary_prefix) + "00";

std::vector<Button> buttons() {
    const auto none = [] {};
    const auto press = [](Control control) { return click_box(control_box(control)); };
    return {
        {"Part Soundless", press(Control::soundless), none, {work}, {pass}},
        // The part deleted lies after the faulted sample, which is copied.
        {"Part Delete", press(Control::delete_part), [] { set_marks(400, 600); }, {work}, {pass}},
        {"Speed Down", press(Control::speed_down), none, {work}, {pass}},
        {"Speed Up", press(Control::speed_up), none, {work}, {pass}},
        {"File Packen", press(Control::pack), none, {work}, {pass}},
        {"Hall part", press(Control::hall), none, {work}, {pass}},
        {"Echo whole", press(Control::echo), [] { editor.echo_whole = 1; }, {work}, {work, pass}},
        {"Roomsound part", press(Control::room), none, {work}, {pass}},
        {"Echo short part", press(Control::echo), [] { set_marks(280, 300); }, {work}, {work, kept}},
        // The right button ends the play, so that it never outlasts the polls.
        {"Play part", script({press(Control::play), waiting(400), {PointerPoll{right_button, 620, 290}}, waiting(1)}),
         none, {work}, {}},
        {"Volume Up", press(Control::volume_up), none, {work}, {pass}},
        {"Volume Down whole", press(Control::volume_down), [] { editor.volume_down_whole = 1; }, {work}, {pass}},
        {"Fade In", press(Control::fade_in), none, {work}, {pass}},
        {"Fade Out", press(Control::fade_out), none, {work}, {pass}},
        {"Backwards part", press(Control::reverse), none, {work}, {pass}},
        {"Backwards whole", press(Control::reverse), [] { editor.reverse_whole = 1; }, {work}, {pass}},
        {"Backwards short part", press(Control::reverse), [] { set_marks(280, 300); }, {work}, {work, kept}},
        // Blocks from both ends and a middle, the faulted sample in the first.
        {"Backwards long part of less than half", press(Control::reverse),
         [] {
             make_work_area(ramp(200000));
             mark_samples(1000, 91000);
         },
         {work}, {work, kept}},
        {"Volume Up short part", press(Control::volume_up), [] { set_marks(280, 300); }, {work}, {work, kept}},
        {"Low Filter", press(Control::filter), none, {work}, {pass}},
        {"Read In", press(Control::read_in), none, {work}, {pass}},
        {"Insert", press(Control::insert), none, {work, buffer}, {rebuild}},
        {"Paste", press(Control::paste), none, {work, buffer}, {rebuild}},
        {"Merge", press(Control::merge), none, {buffer}, {work}},
        {"From M.1 Mix", press(Control::mix), none, {buffer}, {kept}},
        {"From M.1 Mix over the faulted sample", press(Control::mix), [] { set_marks(280, 300); }, {work, buffer},
         {work, kept}},
        {"From M.1 Mix past the end", press(Control::mix), [] { set_marks(630, 639); }, {buffer}, {work},
         message_work_files_unreadable, message_disk_full, {work}},
        {"Save Buffer", press(Control::save_buffer), none, {buffer}, {saved_temporary}, message_save_failed,
         message_save_failed},
        {"File Save", press(Control::save), none, {work}, {saved_temporary}, message_save_failed,
         message_save_failed},
        {"File Load", script({click(530, 435), choose_first_file_polls()}), none, {source_name},
         {pass}, message_unreadable},
    };
}

struct Case {
    const char* label;
    DiskFault fault;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.label; }

bool failing(DiskFaultKind kind) { return kind != DiskFaultKind::short_read; }

class DiskFaultTest : public DiskAudioTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        DiskAudioTest::SetUp();
        ready_card_for_clicks();
    }

    // A fresh directory for one click with the work area, buffer 1 and the
    // loaded file; the loaded file differs from the work area, so that a
    // load and a save both show.
    std::string prepare_cell(const Button& button) {
        const std::string cell = dir + "/cell-" + std::to_string(++cells);
        fs::create_directory(cell);
        fs::current_path(cell);
        reset_editor_state();
        enter_main_screen(ramp(work_samples));
        set_marks(10, 600);
        std::vector<uint8_t> loaded = ramp(work_samples);
        for (uint8_t& sample : loaded) sample = static_cast<uint8_t>(255 - sample);
        write_file_bytes(source_name, voice_file_bytes(loaded));
        editor.file_path = cell + "/" + source_name;
        editor.file_name = source_name;
        make_buffer(1, std::vector<uint8_t>(buffer_samples_count, 201));
        button.set_up();
        return cell;
    }

    void click(const Button& button) {
        run_main_loop(button.click + waiting(20000));
        driver_stop();
        EXPECT_TRUE(driver_finishes());
    }

    // What the click leaves on a sound disk: the directory and the message.
    std::pair<DirectoryContents, int> sound_run(const Button& button) {
        const std::string cell = prepare_cell(button);
        click(button);
        fs::current_path(dir);
        return {settled_contents(cell), editor.message_code};
    }

    int cells = 0;
};

TEST_P(DiskFaultTest, AClickThatMeetsTheFaultEndsWithItsMessageAndChangesNothing) {
    const DiskFault& fault = GetParam().fault;
    const bool on_read = fault.kind != DiskFaultKind::write_error;
    for (const Button& button : buttons()) {
        SCOPED_TRACE(button.name);
        const auto [sound_result, sound_message] = sound_run(button);
        const std::string cell = prepare_cell(button);
        const DirectoryContents before = settled_contents(cell);
        const uint32_t count_before = editor.sample_count;
        const int descriptors_before = open_descriptors_in(cell);
        {
            const DiskFaults faults({fault});
            click(button);
        }
        EXPECT_EQ(open_descriptors_in(cell), descriptors_before) << "a file left open";
        const bool met = on_read ? button.reads.contains(fault.name) ||
                                       (fault.kind == DiskFaultKind::early_end && button.reads_beyond.contains(fault.name))
                                 : button.writes.contains(fault.name);
        if (failing(fault.kind) && met) {
            EXPECT_EQ(editor.message_code, on_read ? button.read_message : button.write_message);
            EXPECT_EQ(read_pixel(300, 110), 3) << "the message box's face";
            EXPECT_TRUE(same_contents(before, settled_contents(cell))) << "every file as it was";
            EXPECT_EQ(editor.sample_count, count_before);
        } else {
            EXPECT_EQ(editor.message_code, sound_message);
            EXPECT_TRUE(same_contents(sound_result, settled_contents(cell))) << "as on a sound disk";
        }
        fs::current_path(dir);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DiskFaultTest,
    ::testing::Values(
        Case{"read error in the work area", {work, inside_work_area, DiskFaultKind::read_error}},
        Case{"work area ends early", {work, inside_work_area, DiskFaultKind::early_end}},
        Case{"short reads of the work area", {work, inside_work_area, DiskFaultKind::short_read}},
        Case{"read error in the buffer", {buffer, buffer_samples_count / 2, DiskFaultKind::read_error}},
        Case{"buffer ends early", {buffer, buffer_samples_count / 2, DiskFaultKind::early_end}},
        Case{"short reads of the buffer", {buffer, buffer_samples_count / 2, DiskFaultKind::short_read}},
        Case{"read error in the loaded file", {source_name, 20000, DiskFaultKind::read_error}},
        Case{"loaded file ends early", {source_name, 20000, DiskFaultKind::early_end}},
        Case{"short reads of the loaded file", {source_name, 20000, DiskFaultKind::short_read}},
        Case{"write error in the work area", {work, inside_work_area, DiskFaultKind::write_error}},
        Case{"write error in the kept bytes", {kept, 1000, DiskFaultKind::write_error}},
        Case{"write error in the pass file", {pass, 5000, DiskFaultKind::write_error}},
        Case{"write error in the rebuilt work area", {rebuild, 5000, DiskFaultKind::write_error}},
        Case{"write error in a saved file", {saved_temporary, 1000, DiskFaultKind::write_error}}),
    [](const ::testing::TestParamInfo<Case>& param_info) {
        std::string name = param_info.param.label;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

}  // namespace
