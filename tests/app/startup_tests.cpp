#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/editor_state.h"
#include "app/startup.h"
#include "platform/heap.h"
#include "platform/pointer.h"
#include "platform/process.h"
#include "support/app_session.h"
#include "support/dialog_clicks.h"
#include "support/scratch_dir.h"
#include "support/work_area.h"

namespace {

class StartupTest : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        write_file_bytes("SOUND.VOC", voice_file_bytes(ramp(3000), 165));
    }
};

const std::string pointer_message = "\nSie haben keinen Maustreiber installiert !\n";
const std::string card_message = "\nSound Blaster nicht vorhanden oder I/O Adresse falsch !\n";

}  // namespace

TEST(CommandLine, PlainColoursOnlyFromAFirstArgumentBeginningWithNOrSlashN) {
    struct Case {
        std::vector<std::string> arguments;
        int plain;
    };
    const std::vector<Case> cases = {
        {{}, 0},          {{"/N"}, 1},        {{"/n"}, 1},     {{"n"}, 1},   {{"N2"}, 1},
        {{"nix"}, 1},     {{"-n"}, 0},        {{"x"}, 0},      {{"/"}, 0},   {{""}, 0},
        {{"x", "n"}, 0},  {{"//n"}, 0},       {{" n"}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> texts = {"tonspindel"};
        texts.insert(texts.end(), c.arguments.begin(), c.arguments.end());
        std::vector<char*> argv;
        for (std::string& text : texts) argv.push_back(text.data());
        EXPECT_EQ(plain_colours_from_arguments(static_cast<int>(argv.size()), argv.data()), c.plain)
            << (c.arguments.empty() ? "(none)" : c.arguments[0]);
    }
}

TEST_F(StartupTest, PlainColoursComeFromTheCommandLineOfARun) {
    const RunResult run = run_editor({"/N"}, script({start_dialog_polls(), cancel_selector_polls()}));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(editor.plain_colours, 1);
}

TEST_F(StartupTest, WithoutAPointerEndsWithOneBeforeTheStartDialog) {
    set_mouse_present(false);
    write_file_bytes("007.tmp", {1, 2, 3});
    const std::vector<PointerPoll> polls = script({start_dialog_polls(), cancel_selector_polls()});
    const RunResult run = run_editor({}, polls);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.console, pointer_message);
    EXPECT_EQ(run.polls_left, static_cast<int>(polls.size())) << "the start dialog polled";
    EXPECT_TRUE(file_exists("007.tmp"));
}

TEST_F(StartupTest, ACardThatDoesNotAnswerEndsWithTwoBeforeAnyScratchFileIsDeleted) {
    for (const char* name : {"005.tmp", "daten.tmp", "kopf.tmp"}) write_file_bytes(name, {1, 2, 3});
    // The disk audio driver lists one device: address 230 picks a second one.
    const RunResult run = run_editor({}, script({click(360, 290), click(280, 360), cancel_selector_polls()}));
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.console, card_message);
    EXPECT_EQ(editor.io_base, 0x230);
    EXPECT_EQ(editor.english, 1);
    EXPECT_EQ(run.polls_left, static_cast<int>(cancel_selector_polls().size())) << "no file selector";
    for (const char* name : {"005.tmp", "daten.tmp", "kopf.tmp"}) EXPECT_TRUE(file_exists(name)) << name;
}

TEST_F(StartupTest, CancelInTheFirstSelectionEndsWithOneAndPrintsNothing) {
    const RunResult run = run_editor({}, script({start_dialog_polls(), cancel_selector_polls()}));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.console, "");
    EXPECT_EQ(run.polls_left, 0);
}

TEST_F(StartupTest, LeftoverBuffersAndScratchFilesAreRemovedAtStartUp) {
    for (const char* name : {"000.tmp", "001.tmp", "042.tmp", "999.tmp", "daten.tmp", "kopf.tmp", "netad.tmp",
                             "2616.tmp", "14041212.tmp", "kelpa.tmp"}) {
        write_file_bytes(name, {1, 2, 3});
    }
    write_file_bytes("1000.tmp", {1});
    // Cancel in the first selection touches no file: what is gone went at start-up.
    const RunResult run = run_editor({}, script({start_dialog_polls(), cancel_selector_polls()}));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(scratch_files_left(), std::vector<std::string>{});
    EXPECT_TRUE(file_exists("SOUND.VOC"));
    EXPECT_TRUE(file_exists("1000.tmp"));
}

TEST_F(StartupTest, ExitEndsWithZeroAndLeavesNoScratchFile) {
    const RunResult run =
        run_editor({}, script({start_dialog_polls(), choose_first_file_polls(), idle_poll(), exit_polls()}));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.console, "");
    EXPECT_EQ(run.polls_left, 0);
    EXPECT_EQ(scratch_files_left(), std::vector<std::string>{});
    EXPECT_EQ(editor.sample_count, 3000u);
    EXPECT_EQ(editor.file_name, "SOUND.VOC");
}

TEST_F(StartupTest, BuffersMadeDuringARunDoNotSurviveIt) {
    // Read In the marked part into buffer 1, then EXIT.
    const RunResult run = run_editor(
        {}, script({start_dialog_polls(), choose_first_file_polls(), click_box(read_in_box), exit_polls()}));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.polls_left, 0);
    EXPECT_EQ(scratch_files_left(), std::vector<std::string>{});
}

TEST_F(StartupTest, ClosingTheWindowInTheMainLoopEndsAsExitDoes) {
    // The scripted pointer asks to end the program when it runs out, as a
    // closed window, SIGINT or SIGTERM do.
    const RunResult run = run_editor({}, script({start_dialog_polls(), choose_first_file_polls()}));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(file_exists("SOUND.VOC"));
    EXPECT_EQ(scratch_files_left(), std::vector<std::string>{});
}

TEST_F(StartupTest, RefusedFilesEachShowABoxAndTheSelectorAgain) {
    write_file_bytes("SOUND.VOC", std::vector<uint8_t>(100, 'x'));
    const RunResult run = run_editor(
        {}, script({start_dialog_polls(), choose_first_file_polls(), message_box_polls(), choose_first_file_polls(),
                    message_box_polls(), choose_first_file_polls(), message_box_polls(), cancel_selector_polls()}));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.polls_left, 0);
    EXPECT_EQ(editor.message_code, 0);
    EXPECT_FALSE(file_exists("daten.tmp"));
}

TEST_F(StartupTest, AHeapFailureLeavesNoNumberedBuffer) {
    for (const char* name : {"000.tmp", "123.tmp", "999.tmp"}) write_file_bytes(name, {1, 2, 3});
    fail_block_request(1);
    const RunResult run = run_editor({}, script({start_dialog_polls(), choose_first_file_polls(), exit_polls()}));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.console.rfind("\nFehler! Nur ", 0), 0u) << run.console;
    EXPECT_NE(run.console.find(" Bytes auf dem Heap."), std::string::npos) << run.console;
    EXPECT_EQ(scratch_files_left(), std::vector<std::string>{});
}

TEST_F(StartupTest, TheFatalMemoryExitRemovesEveryNumberedBufferAndTheScratchFiles) {
    for (const char* name : {"000.tmp", "001.tmp", "500.tmp", "999.tmp", "daten.tmp", "kopf.tmp", "netad.tmp",
                             "2616.tmp", "14041212.tmp", "kelpa.tmp"}) {
        write_file_bytes(name, {1, 2, 3});
    }
    int code = -1;
    ::testing::internal::CaptureStderr();
    try {
        fatal_memory_exit();
    } catch (const ProcessEnded& ended) {
        code = ended.code;
    }
    const std::string console = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(scratch_files_left(), std::vector<std::string>{});
    const unsigned free_bytes = free_heap_bytes();
    EXPECT_EQ(console, "\nFehler! Nur " + std::to_string(free_bytes) + " Bytes auf dem Heap.");
}

TEST(CriticalError, RecordsTheFailingDriveOfADiskError) {
    struct Case {
        unsigned device_word;
        uint8_t drive;
    };
    for (const Case& c : std::vector<Case>{{0x0000, 1}, {0x0001, 2}, {0x0102, 3}, {0x8000, 0}, {0x8001, 0}}) {
        reset_editor_state();
        on_critical_error(0, c.device_word);
        EXPECT_EQ(editor.disk_error_drive, c.drive) << c.device_word;
    }
}
