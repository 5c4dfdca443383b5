// A file size limit (ulimit -f) just below what each writer writes: the
// write fails instead of ending the process, the writer reports it as a full
// disk (message_disk_full, or message_save_failed for a save), and the old
// files are unchanged.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/control_table.h"
#include "core/editor_state.h"
#include "platform/graphics.h"
#include "platform/pointer.h"
#include "platform/quit.h"
#include "sound/loading.h"
#include "sound/scratch_store.h"
#include "sound/sound_driver.h"
#include "sound/voice_format.h"
#include "support/app_session.h"
#include "support/dialog_clicks.h"
#include "support/directory_contents.h"
#include "support/disk_audio.h"
#include "support/file_size_limit.h"
#include "support/work_area.h"
#include "ui/main_screen_layout.h"
#include "ui/message_box.h"
#include "ui/play_box.h"
#include "ui/play_box_testing.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t work_samples = 3000;
constexpr uint32_t buffer_length = 20000;
constexpr uint32_t loaded_samples = 100000;

struct Writer {
    std::string name;
    std::function<void()> prepare;
    std::function<void()> run;
    uint64_t output_bytes = 0;  // of the file it writes
    int message = message_disk_full;
};

void press(const ScreenRect& box) { run_main_loop(click_box(box)); }

std::vector<Writer> writers() {
    return {
        {"load", [] { write_file_bytes("new.voc", voice_file_bytes(std::vector<uint8_t>(loaded_samples, 77))); },
         [] {
             editor.file_path = fs::current_path().string() + "/new.voc";
             run_loading_flow();
         },
         loaded_samples + work_area_overhead},
        {"echo that grows the work area", [] { editor.echo_whole = 1; }, [] { press(control_box(Control::echo)); },
         work_samples + 3200 + work_area_overhead},
        {"merge", [] {}, [] { press(control_box(Control::merge)); }, work_samples + buffer_length + work_area_overhead},
        {"file save",
         [] {
             editor.file_path = fs::current_path().string() + "/SOUND.VOC";
             write_file_bytes("SOUND.VOC", voice_file_bytes(ramp(100)));
         },
         [] { press(control_box(Control::save)); }, voice_file_size(work_samples), message_save_failed},
        {"save buffer", [] { write_file_bytes("PUFF_001.VOC", voice_file_bytes(ramp(10))); },
         [] { press(control_box(Control::save_buffer)); }, voice_file_size(buffer_length), message_save_failed},
    };
}

class FileSizeLimitTest : public DiskAudioTest {
protected:
    void SetUp() override {
        DiskAudioTest::SetUp();
        ignore_write_signals();
        set_pass_pacing_for_tests(false);
    }
    // A fresh directory with the work area and buffer 1, then the writer's
    // own files.
    void enter_cell(const Writer& writer) {
        const std::string cell = dir + "/cell-" + std::to_string(++cells);
        fs::create_directory(cell);
        fs::current_path(cell);
        reset_editor_state();
        enter_main_screen(ramp(work_samples));
        make_buffer(1, std::vector<uint8_t>(buffer_length, 201));
        writer.prepare();
    }
    int cells = 0;
};

TEST_F(FileSizeLimitTest, AWriterThatPassesTheLimitReportsItAndChangesNothing) {
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.name);
        enter_cell(writer);
        const DirectoryContents before = directory_contents();
        const uint32_t count_before = editor.sample_count;
        {
            const FileSizeLimit limit(writer.output_bytes - 1);
            writer.run();
        }
        EXPECT_EQ(editor.message_code, writer.message);
        EXPECT_TRUE(same_contents(before, directory_contents())) << "every file byte for byte as before";
        EXPECT_EQ(editor.sample_count, count_before);
        expect_consistent_work_area();
    }
}

TEST_F(FileSizeLimitTest, JustAtTheLimitEveryWriterRunsToItsEnd) {
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.name);
        enter_cell(writer);
        {
            const FileSizeLimit limit(writer.output_bytes);
            writer.run();
        }
        EXPECT_EQ(editor.message_code, message_none);
        expect_consistent_work_area();
    }
}

// The card's recording passes the limit: the recording error on the console,
// message_disk_full, and the buffer as it was.
TEST_F(FileSizeLimitTest, ARecordingThatPassesTheLimitLeavesTheBufferAsItWas) {
    // Passes of 10 ms, so that the recording outgrows the limit.
    set_pass_pacing_for_tests(true);
    graphics_mode();
    ASSERT_EQ(driver_init(0x220, driver_scan_irq(0x220), 16), 0);
    driver_speaker(1);
    write_file_bytes(in_path, std::vector<uint8_t>(300000, 90));
    fs::create_directory("cell");
    fs::current_path("cell");
    enter_main_screen(ramp(work_samples));
    make_buffer(1, {1, 2, 3});
    const DirectoryContents before = directory_contents();
    std::vector<PointerPoll> polls = click_box(control_box(Control::record));
    polls.resize(polls.size() + 400, PointerPoll{0, 620, 290});
    polls.push_back(PointerPoll{right_button, 620, 290});
    polls.resize(polls.size() + 50, PointerPoll{0, 620, 290});
    testing::internal::CaptureStderr();
    {
        // Far less than 400 passes record; the captured console stays below it.
        const FileSizeLimit limit(16384);
        run_main_loop(polls);
    }
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_NE(console.find("FEHLER BEI DER AUFNAHME !"), std::string::npos) << console;
    EXPECT_EQ(editor.message_code, message_disk_full);
    EXPECT_EQ(buffer_samples(1), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(same_contents(before, directory_contents()));
}

class ProgramUnderLimitTest : public ScratchDirTest {};

// The program itself ignores the signal: a first load past the limit is
// refused with its box, and the selector comes again.
TEST_F(ProgramUnderLimitTest, TheEditorLivesThroughALoadPastTheLimit) {
    // What the card plays lies beyond any limit.
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    write_file_bytes("SOUND.VOC", voice_file_bytes(std::vector<uint8_t>(loaded_samples, 77)));
    RunResult run;
    {
        const FileSizeLimit limit(loaded_samples);
        run = run_editor({}, script({start_dialog_polls(), choose_first_file_polls(), message_box_polls(),
                                     cancel_selector_polls()}));
    }
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.polls_left, 0) << "the box and the selector again";
    EXPECT_FALSE(file_exists(work_area_file));
    EXPECT_FALSE(file_exists(pass_file));
}

}  // namespace
