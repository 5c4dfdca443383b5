/*
 * Runs the editor from its command line to its exit code on scripted pointer polls, in a scratch
 * directory that holds a loadable SOUND.VOC. The polls left over tell how far a run came: all of
 * them left means that it ended before the start dialog asked anything, none left means that the
 * whole script was taken. Help and version texts, a missing pointer and a refused directory end a
 * run before that dialog. The sound card is tried after it, and the leftover files are deleted
 * only once the card has answered. The global editor state stays readable after a run, so the
 * tests also check there what was loaded or chosen.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/arguments.h"
#include "app/control_table.h"
#include "app/startup.h"
#include "core/editor_state.h"
#include "platform/disk.h"
#include "platform/disk_testing.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/heap_testing.h"
#include "platform/pointer.h"
#include "platform/pointer_testing.h"
#include "platform/process.h"
#include "platform/process_testing.h"
#include "platform/window.h"
#include "support/app_session.h"
#include "support/as_nobody.h"
#include "support/dialog_clicks.h"
#include "support/directory_contents.h"
#include "support/directory_holder.h"
#include "support/scratch_dir.h"
#include "support/screen_compare.h"
#include "support/waiting.h"
#include "support/work_area.h"

namespace {

class StartupTest : public ScratchDirTest {
protected:
    void SetUp() override {
        // The base set-up has to come first: the file below has a relative name and must land in
        // the scratch directory.
        ScratchDirTest::SetUp();
        write_file_bytes("SOUND.VOC", voice_file_bytes(ramp(3000), 165));
    }
};

// A refused directory's console message: German and English, each naming it.
std::string directory_message(const std::string& directory, const std::string& german,
                              const std::string& english_start) {
    // The message names the resolved path, so a scratch directory reached through a symbolic link
    // still compares equal. canonical throws for a path that does not exist, so the directory must
    // be there. The German part brings its own leading space and the English start its own
    // trailing one.
    const std::string resolved = std::filesystem::canonical(directory).string();
    return "\nIm Verzeichnis " + resolved + german + "\n" +
           "Bitte starten Sie das Programm aus einem anderen Verzeichnis.\n" + english_start + resolved + ".\n" +
           "Please start the editor from another directory.\n";
}

const std::string pointer_message = "\nSie haben keinen Maustreiber installiert !\n";
const std::string card_message = "\nSound Blaster nicht vorhanden oder I/O Adresse falsch !\n";

}  // namespace

TEST_F(StartupTest, HelpAndVersionPrintTheirTextAndEndWithZeroTouchingNothing) {
    struct Case {
        std::vector<std::string> arguments;
        std::string printed;
    };
    // Leftovers of the kind a normal start clears away. They must outlast these runs, which shows
    // that the two options are handled before any clean-up.
    for (const char* name : {"007.tmp", "daten.tmp", "kopf.tmp", ".sichern.tmp"}) write_file_bytes(name, {1, 2, 3});
    const DirectoryContents before = directory_contents(dir);
    // The last two cases put the option behind another argument: it must win over a file to load
    // as well as over a switch.
    for (const Case& c : std::vector<Case>{{{"--help"}, usage_text()},
                                           {{"--version"}, version_text()},
                                           {{"SOUND.VOC", "--help"}, usage_text()},
                                           {{"n", "--version"}, version_text()}}) {
        // Enough polls to pass the start dialog and choose a file. A run that wrongly went on
        // would use some of them up, and the count below would no longer match.
        const std::vector<PointerPoll> polls = script({start_dialog_polls(), choose_first_file_polls()});
        ::testing::internal::CaptureStdout();
        const RunResult run = run_editor(c.arguments, polls);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(run.exit_code, 0) << c.arguments[0];
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(run.console, "");
        EXPECT_EQ(run.polls_left, static_cast<int>(polls.size())) << "no start dialog";
        EXPECT_FALSE(window_open());
        EXPECT_TRUE(same_contents(before, directory_contents(dir)));
    }
}

TEST_F(StartupTest, AFileNamedOnTheCommandLineIsLoadedInsteadOfTheFirstSelection) {
    std::filesystem::create_directory("sounds");
    // Byte 156 is the voice file's rate divisor: 1000000 / (256 - 156) gives the 10000 Hz expected
    // below. SOUND.VOC has 3000 samples, so the count of 700 also tells the two files apart.
    write_file_bytes("sounds/take.voc", voice_file_bytes(std::vector<uint8_t>(700, 60), 156));  // 10000 Hz
    // The script has no step for a file selector, so it fits only a run that goes from the start
    // dialog straight to the main screen.
    const RunResult run = run_editor({"sounds/take.voc"}, script({start_dialog_polls(), idle_poll(), exit_polls()}));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.polls_left, 0) << "a selection was offered";
    EXPECT_EQ(editor.file_name, "take.voc");
    // The argument was relative, but the state holds the absolute, resolved path.
    EXPECT_EQ(editor.file_path, std::filesystem::canonical(dir).string() + "/sounds/take.voc");
    EXPECT_EQ(editor.sample_count, 700u);
    EXPECT_EQ(editor.sample_rate, 10000);
    EXPECT_EQ(editor.load_format, 0);
    EXPECT_EQ(scratch_files_left(), std::vector<std::string>{});
}

TEST_F(StartupTest, ASamFileNamedOnTheCommandLineLoadsAsOneAndTheToggleShowsIt) {
    // Raw bytes without a header: 400 bytes must come out as 400 samples.
    write_file_bytes("DRUM.SAM", std::vector<uint8_t>(400, 0x10));
    const RunResult run = run_editor({"DRUM.SAM"}, script({start_dialog_polls(), idle_poll(), exit_polls()}));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.polls_left, 0);
    EXPECT_EQ(editor.file_name, "DRUM.SAM");
    EXPECT_EQ(editor.sample_count, 400u);
    EXPECT_EQ(editor.load_format, 1);
    // Square 69 is the load format's up square and 70 its down square. The up one looks pressed at
    // format 1, so the screen agrees with the format taken from the file's extension.
    EXPECT_TRUE(looks_pressed(square_box(69)));
    EXPECT_FALSE(looks_pressed(square_box(70)));
}

TEST_F(StartupTest, ARefusedFileNamedOnTheCommandLineShowsItsMessageThenTheSelectorInItsDirectory) {
    std::filesystem::create_directory("sounds");
    write_file_bytes("sounds/bad.voc", std::vector<uint8_t>(600, 'x'));
    // This is the first entry in sounds, ahead of bad.voc, so choosing the first file picks it.
    // Its 900 samples differ from the 3000 of SOUND.VOC, which would be loaded if the selector had
    // opened in the current directory.
    write_file_bytes("sounds/a_good.voc", voice_file_bytes(std::vector<uint8_t>(900, 70), 165));
    const RunResult run = run_editor({"sounds/bad.voc"}, script({start_dialog_polls(), message_box_polls(),
                                                                 choose_first_file_polls(), idle_poll(), exit_polls()}));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.polls_left, 0);
    EXPECT_EQ(editor.file_path, std::filesystem::canonical(dir).string() + "/sounds/a_good.voc");
    EXPECT_EQ(editor.sample_count, 900u);
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dir)) << "the selector left its directory";

    // Cancel in that selection ends the run as at a refused first choice.
    const RunResult cancelled = run_editor(
        {"sounds/bad.voc"}, script({start_dialog_polls(), message_box_polls(), cancel_selector_polls()}));
    EXPECT_EQ(cancelled.exit_code, 1);
    EXPECT_EQ(cancelled.polls_left, 0);
}

TEST_F(StartupTest, PlainColoursComeFromTheCommandLineOfARun) {
    // The run is cancelled at the first selection; the switch has been stored by then and can be
    // read from the state.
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
    // The leftover is still there, so a run without a pointer ends before the clean-up too.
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
    // Exactly the cancel polls remain: the dialog took its two clicks and nothing was asked
    // afterwards.
    EXPECT_EQ(run.polls_left, static_cast<int>(cancel_selector_polls().size())) << "no file selector";
    // Fixes the order of start-up: the card is tested first and files are deleted after it. With
    // the steps swapped, a wrong address would cost the user the leftover buffers.
    for (const char* name : {"005.tmp", "daten.tmp", "kopf.tmp"}) EXPECT_TRUE(file_exists(name)) << name;
}

TEST_F(StartupTest, AnEditorInALockedDirectoryEndsWithOneBeforeTheStartDialogTouchingNothing) {
    // Holds the directory as a second editor would. The run proves nothing unless the lock is
    // really held, hence the assertion before it.
    DirectoryHolder other;
    ASSERT_TRUE(other.holds());
    for (const char* name : {"daten.tmp", "kopf.tmp", "001.tmp", "netad.tmp"}) write_file_bytes(name, {1, 2, 3});
    // Taken after the holder has started, so that whatever it put into the directory counts as
    // being there before.
    const std::vector<std::string> before = entry_names(directory_contents());

    const std::vector<PointerPoll> polls = script({start_dialog_polls(), cancel_selector_polls()});
    const RunResult run = run_editor({}, polls);

    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.console, directory_message(dir, " arbeitet schon ein anderer Editor !",
                                             "Another editor is already working in "));
    EXPECT_EQ(run.polls_left, static_cast<int>(polls.size())) << "nothing asked";
    EXPECT_EQ(entry_names(directory_contents()), before);
    for (const char* name : {"daten.tmp", "kopf.tmp", "001.tmp", "netad.tmp"}) {
        // The comparison above covers names alone. A file emptied or rewritten under its old name
        // shows up here.
        EXPECT_EQ(read_file_bytes(name), (std::vector<uint8_t>{1, 2, 3})) << name;
    }
}

TEST_F(StartupTest, AnEditorInADirectoryThatTakesNoFileEndsWithOneBeforeTheStartDialog) {
    write_file_bytes("007.tmp", {1, 2, 3});
    const std::vector<std::string> before = entry_names(directory_contents());
    // Mode 0555 lets the directory be read and entered but no entry be made or removed in it.
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    const std::vector<PointerPoll> polls = script({start_dialog_polls(), cancel_selector_polls()});
    RunResult run;
    {
        // Root passes over permission bits, so under root the run would succeed in the
        // write-protected directory. The changed identity is confined to this block, which is why
        // the result is declared outside it.
        const AsNobody nobody(geteuid() == 0);
        ASSERT_TRUE(nobody.ok());
        run = run_editor({}, polls);
    }
    // Write access comes back before the checks, so the scratch directory can be cleaned up
    // whatever they find. It has to follow the block above, because a user who does not own the
    // directory may not change its mode.
    chmod(dir.c_str(), 0700);

    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.console, directory_message(dir, " können keine Arbeitsdateien angelegt werden !",
                                             "The editor cannot write its work files in "));
    EXPECT_EQ(run.polls_left, static_cast<int>(polls.size())) << "nothing asked";
    EXPECT_EQ(entry_names(directory_contents()), before);
}

TEST_F(StartupTest, ADirectoryRefusedForWhatStandsInItSaysWhatAndLeavesNoLockFile) {
    struct Case {
        const char* what;
        std::string german;
        std::string english;
    };
    const std::string resolved = std::filesystem::canonical(dir).string();
    // Builds the message for a stale entry. The name appears once in each language and the
    // directory is given by its resolved path.
    const auto in_the_way = [&](const std::string& name) {
        return "\nIm Verzeichnis " + resolved + " steht " + name +
               " im Weg, ein alter Eintrag, den der Editor nicht entfernen darf !\n"
               "Bitte entfernen Sie ihn oder starten Sie das Programm aus einem anderen Verzeichnis.\n"
               "The stale entry " + name + " is in the way in " + resolved +
               ", and it is not the editor's to remove.\nPlease remove it, or start the editor from another directory.\n";
    };
    // Three obstacles share one directory, so each round must remove its own before the next
    // begins.
    for (const char* what : {"no locks", "probe link", "lock directory"}) {
        SCOPED_TRACE(what);
        // Makes locking fail with the error of a file system that has no locks to give. It is
        // lifted right after the run; otherwise the next two rounds would report missing locks
        // instead of the entry in the way.
        if (std::string(what) == "no locks") set_lock_failure_for_tests(ENOLCK);
        if (std::string(what) == "probe link") {
            // The link points at the user's sound file. A start that wrote its probe through the
            // link would damage SOUND.VOC, which is why its bytes are compared after the run.
            ASSERT_EQ(symlink("SOUND.VOC", "probe.tmp"), 0);
        }
        // A directory stands where the lock file belongs, so the name exists but cannot be opened
        // as a file to lock.
        if (std::string(what) == "lock directory") std::filesystem::create_directory("sperre.tmp");
        const std::vector<std::string> before = entry_names(directory_contents());
        const std::vector<uint8_t> sound = read_file_bytes("SOUND.VOC");
        const std::vector<PointerPoll> polls = script({start_dialog_polls(), cancel_selector_polls()});

        const RunResult run = run_editor({}, polls);
        set_lock_failure_for_tests(std::nullopt);

        EXPECT_EQ(run.exit_code, 1);
        if (std::string(what) == "no locks") {
            EXPECT_EQ(run.console, directory_message(dir, " wird das Sperren von Dateien nicht unterstützt !",
                                                     "Locking is not supported in "));
        } else {
            EXPECT_EQ(run.console, in_the_way(std::string(what) == "probe link" ? "probe.tmp" : "sperre.tmp"));
        }
        EXPECT_EQ(run.polls_left, static_cast<int>(polls.size())) << "nothing asked";
        // Equal names before and after mean two things: the entry in the way was not removed, and
        // no lock file stayed behind from the refused start.
        EXPECT_EQ(entry_names(directory_contents()), before);
        EXPECT_EQ(read_file_bytes("SOUND.VOC"), sound);
        // remove reports a missing path by returning false and does not throw, so both calls can
        // run in each round. It deletes the link itself and leaves SOUND.VOC, and the directory
        // goes because it is empty.
        std::filesystem::remove("probe.tmp");
        std::filesystem::remove("sperre.tmp");
    }
}

TEST_F(StartupTest, CancelInTheFirstSelectionEndsWithOneAndPrintsNothing) {
    const RunResult run = run_editor({}, script({start_dialog_polls(), cancel_selector_polls()}));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.console, "");
    // All polls were taken, so the exit code 1 comes from the cancel in the selector and not from
    // an earlier refusal.
    EXPECT_EQ(run.polls_left, 0);
}

TEST_F(StartupTest, LeftoverBuffersAndScratchFilesAreRemovedAtStartUp) {
    // Numbered buffers from both ends of 000 to 999 and from between, together with the scratch
    // files that have fixed names.
    for (const char* name : {"000.tmp", "001.tmp", "042.tmp", "999.tmp", "daten.tmp", "kopf.tmp", "netad.tmp",
                             "2616.tmp", "14041212.tmp", "kelpa.tmp", "2616.voc", "fpok.tmp", "probe.tmp"}) {
        write_file_bytes(name, {1, 2, 3});
    }
    // Four digits lie outside the buffer numbers 000 to 999, so this file belongs to somebody else
    // and must stay. 2616.tmp above has four digits too, but goes as one of the fixed names.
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
    // The 3000 samples are those written in the set-up: the file was loaded before EXIT ended the
    // run.
    EXPECT_EQ(editor.sample_count, 3000u);
    EXPECT_EQ(editor.file_name, "SOUND.VOC");
}

TEST_F(StartupTest, BuffersMadeDuringARunDoNotSurviveIt) {
    // Read In the marked part into buffer 1, then EXIT.
    const RunResult run = run_editor(
        {}, script({start_dialog_polls(), choose_first_file_polls(), click_box(control_box(Control::read_in)), exit_polls()}));
    EXPECT_EQ(run.exit_code, 0);
    // With no polls left, the Read In click was taken before EXIT, so the empty directory below is
    // the result of the clean-up at the end.
    EXPECT_EQ(run.polls_left, 0);
    EXPECT_EQ(scratch_files_left(), std::vector<std::string>{});
}

TEST_F(StartupTest, ClosingTheWindowInTheMainLoopEndsAsExitDoes) {
    // The scripted pointer asks to end the program when it runs out, as a
    // closed window, SIGINT or SIGTERM do.
    const RunResult run = run_editor({}, script({start_dialog_polls(), choose_first_file_polls()}));
    EXPECT_EQ(run.exit_code, 0);
    // The clean-up at the end takes the scratch files but leaves the loaded sound file.
    EXPECT_TRUE(file_exists("SOUND.VOC"));
    EXPECT_EQ(scratch_files_left(), std::vector<std::string>{});
}

TEST_F(StartupTest, RefusedFilesEachShowABoxAndTheSelectorAgain) {
    // Replaces the good file from the set-up under the same name, so the first entry of the
    // selector is now one that gets refused.
    write_file_bytes("SOUND.VOC", std::vector<uint8_t>(100, 'x'));
    const RunResult run = run_editor(
        {}, script({start_dialog_polls(), choose_first_file_polls(), message_box_polls(), choose_first_file_polls(),
                    message_box_polls(), choose_first_file_polls(), message_box_polls(), cancel_selector_polls()}));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.polls_left, 0);
    // The code is cleared once the box has been answered, so an old message does not return later.
    // The refused loads leave no work area file either.
    EXPECT_EQ(editor.message_code, message_none);
    EXPECT_FALSE(file_exists("daten.tmp"));
}

TEST_F(StartupTest, AHeapFailureLeavesNoNumberedBuffer) {
    for (const char* name : {"000.tmp", "123.tmp", "999.tmp"}) write_file_bytes(name, {1, 2, 3});
    // Makes a block request of the coming run fail. The script goes on to EXIT, so a run that got
    // past the failure would end with 0 instead of 1.
    fail_block_request(1);
    const RunResult run = run_editor({}, script({start_dialog_polls(), choose_first_file_polls(), exit_polls()}));
    EXPECT_EQ(run.exit_code, 1);
    // The byte count in the middle of the message depends on the heap, so only the text around it
    // is compared. rfind with position 0 looks at the very start of the string and returns 0 if
    // the text stands there.
    EXPECT_EQ(run.console.rfind("\nFehler! Nur ", 0), 0u) << run.console;
    EXPECT_NE(run.console.find(" Bytes auf dem Heap."), std::string::npos) << run.console;
    EXPECT_EQ(scratch_files_left(), std::vector<std::string>{});
}

TEST_F(StartupTest, TheFatalMemoryExitRemovesEveryNumberedBufferAndTheScratchFiles) {
    for (const char* name : {"000.tmp", "001.tmp", "500.tmp", "999.tmp", "daten.tmp", "kopf.tmp", "netad.tmp",
                             "2616.tmp", "14041212.tmp", "kelpa.tmp", "2616.voc", "fpok.tmp", "probe.tmp"}) {
        write_file_bytes(name, {1, 2, 3});
    }
    // Stays at -1 if the call returns instead of throwing. Under test the end of the process
    // arrives as a ProcessEnded exception that carries the exit code, so the checks can go on
    // after it.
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
    // Asked for after the exit, so the comparison holds as long as the exit path itself leaves the
    // amount of free heap as it was.
    const unsigned free_bytes = free_heap_bytes();
    EXPECT_EQ(console, "\nFehler! Nur " + std::to_string(free_bytes) + " Bytes auf dem Heap.");
}

// A fatal message shown in the window ends when the window is closed, also
// over unsaved changes: nothing is asked any more. Run in a child process,
// so that a wait that never ends fails the test instead of holding it.
TEST_F(StartupTest, AFatalMessageInTheWindowEndsWhenItIsClosedOverUnsavedChanges) {
    const pid_t child = fork();
    if (child == 0) {
        // The offscreen driver needs no display. It has to be chosen before graphics_mode starts
        // the video system.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        use_window(true);
        // 90 and 91 are codes of this test, chosen apart from the expected 1: 90 means that no
        // window came up, 91 that the fatal exit returned. _exit ends the child without running
        // the exit handlers inherited from the test program.
        if (!graphics_mode()) _exit(90);
        // In normal use this flag makes closing the window a question; here the close must end the
        // program all the same.
        editor.work_area_changed = true;
        SDL_Event close{};
        close.type = SDL_WINDOWEVENT;
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        // The close is queued before the message appears, so it is already waiting when the
        // message starts to wait for events.
        SDL_PushEvent(&close);
        ::testing::internal::CaptureStderr();
        try {
            fatal_memory_exit();
        } catch (const ProcessEnded& ended) {
            _exit(ended.code);
        }
        _exit(91);
    }
    int status = 0;
    // WNOHANG makes waitpid return 0 at once while the child is still running, so the loop can
    // give up after its time limit. When it returns the child's id, status is filled in and the
    // child is reaped.
    const bool ended = wait_until([&] { return waitpid(child, &status, WNOHANG) == child; });
    if (!ended) {
        // A child that hangs is killed and then reaped, so neither a running process nor a zombie
        // outlives the test. This comes before the assertion, which would leave the function.
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended) << "the message still waits after the window was closed";
    // The exit status has a meaning only if the child ended by itself and not through a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(CriticalError, RecordsTheFailingDriveOfADiskError) {
    struct Case {
        unsigned device_word;
        uint8_t drive;
    };
    // The low byte is the drive counted from 0 and is stored plus one: 0x0102 has low byte 2 and
    // gives 3, with the 1 in the high byte ignored. If the top bit is set, the error is not a disk
    // error and 0 is stored, even for 0x8001.
    for (const Case& c : std::vector<Case>{{0x0000, 1}, {0x0001, 2}, {0x0102, 3}, {0x8000, 0}, {0x8001, 0}}) {
        // Without the reset, a call that stored nothing could pass on the value of the case
        // before.
        reset_editor_state();
        on_critical_error(0, c.device_word);
        EXPECT_EQ(editor.disk_error_drive, c.drive) << c.device_word;
    }
}

namespace {

// An environment variable set (or, with nullptr, unset) for one scope.
class EnvironmentSetting {
public:
    // Copies the old value, because the pointer from getenv may become invalid with the next
    // setenv. The flag keeps an unset variable apart from one set to an empty string. The
    // variable's name is kept as a pointer, so it must outlive the object; string literals do.
    EnvironmentSetting(const char* variable, const char* value) : name(variable) {
        if (const char* old = std::getenv(name)) kept = old;
        had = std::getenv(name) != nullptr;
        if (value == nullptr) {
            unsetenv(name);
        } else {
            setenv(name, value, 1);
        }
    }
    // Puts the variable back as it was, including unset, so that later tests in this process do
    // not inherit the change.
    ~EnvironmentSetting() {
        if (had) {
            setenv(name, kept.c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    // A copy would restore the variable a second time, possibly after somebody else had set it.
    EnvironmentSetting(const EnvironmentSetting&) = delete;
    EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

private:
    const char* name;
    std::string kept;
    bool had = false;
};

unsigned mode_of(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return 0;
    // Drops the file type bits and keeps the permission bits, so a directory can be compared with
    // 0700 directly. A missing path gives 0 and fails that comparison.
    return info.st_mode & 07777;
}

std::vector<PointerPoll> load_and_exit_polls() {
    return script({start_dialog_polls(), choose_first_file_polls(), idle_poll(), exit_polls()});
}

}  // namespace

TEST_F(StartupTest, TheWorkDirectoryOptionKeepsTheScratchFilesThereWhileAnotherEditorHoldsTheCurrentOne) {
    // The current directory is held by another editor, so the runs below can succeed only by
    // locking and working in the directory named in the option.
    DirectoryHolder other;
    ASSERT_TRUE(other.holds());
    write_file_bytes("005.tmp", {5});
    std::filesystem::create_directory("given");
    write_file_bytes("given/006.tmp", {6});
    const struct {
        std::string option;
        std::string directory;
        unsigned mode;  // 0: as it was
    } cases[] = {
        {"--scratch=work", "work", 0700},
        {"--scratch=deeper/work", "deeper/work", 0700},
        {"--scratch=" + dir + "/given", "given", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const RunResult run = run_editor({c.option}, load_and_exit_polls());
        EXPECT_EQ(run.exit_code, 0) << run.console;
        EXPECT_EQ(run.polls_left, 0);
        // The option moves the scratch files alone: the selector still lists the current directory
        // and finds SOUND.VOC there.
        EXPECT_EQ(editor.file_name, "SOUND.VOC");
        if (c.mode != 0) {
            EXPECT_EQ(mode_of(c.directory), c.mode);
        }
        // For the existing directory this includes 006.tmp, a leftover from before the run.
        EXPECT_TRUE(std::filesystem::is_empty(c.directory)) << "the clean-ups acted there";
        EXPECT_EQ(read_file_bytes("005.tmp"), (std::vector<uint8_t>{5})) << "nothing done in the current directory";
    }
    // The parent made on the way gets the same private mode as the directory itself.
    EXPECT_EQ(mode_of("deeper"), 0700u);
}

TEST_F(StartupTest, AnUnusableWorkDirectoryIsRefusedByItsName) {
    // A regular file in the path: no directory can be created below it. The message repeats the
    // path as it was given, since one that does not exist cannot be resolved.
    write_file_bytes("plain_file", {1});
    const std::vector<PointerPoll> polls = script({start_dialog_polls(), cancel_selector_polls()});
    const RunResult run = run_editor({"--scratch=plain_file/work"}, polls);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.console.find("The editor cannot write its work files in plain_file/work."), std::string::npos)
        << run.console;
    EXPECT_EQ(run.polls_left, static_cast<int>(polls.size())) << "nothing asked";
}

TEST_F(StartupTest, AutomaticWorkDirectoriesAreTheCachesFirstFreeOnes) {
    const std::string cache = dir + "/cache";
    // Directory 1 exists and is about to be held, so the first run has to go on to 2 and create
    // it.
    std::filesystem::create_directories(cache + "/tonspindel/1");
    write_file_bytes(cache + "/tonspindel/1/003.tmp", {3});
    {
        const EnvironmentSetting xdg("XDG_CACHE_HOME", cache.c_str());
        DirectoryHolder first(cache + "/tonspindel/1");
        ASSERT_TRUE(first.holds());
        const RunResult run = run_editor({"--scratch=auto"}, load_and_exit_polls());
        EXPECT_EQ(run.exit_code, 0) << run.console;
        EXPECT_EQ(mode_of(cache + "/tonspindel/2"), 0700u);
        EXPECT_TRUE(file_exists(cache + "/tonspindel/1/003.tmp")) << "the held one is left alone";
        EXPECT_FALSE(file_exists("sperre.tmp"));

        // Its lock let go (a killed editor's too), the first is the one taken.
        first.kill_it();
        const RunResult again = run_editor({"--scratch=auto"}, load_and_exit_polls());
        EXPECT_EQ(again.exit_code, 0) << again.console;
        // The leftover 003.tmp is gone, and that shows the second run worked in 1 and did not
        // return to the free directory 2.
        EXPECT_TRUE(std::filesystem::is_empty(cache + "/tonspindel/1"));
    }
    // Without XDG_CACHE_HOME, or with a relative one, the cache is in HOME.
    for (const char* xdg_value : {static_cast<const char*>(nullptr), "relative/cache"}) {
        const std::string home = dir + "/home";
        const EnvironmentSetting xdg("XDG_CACHE_HOME", xdg_value);
        const EnvironmentSetting home_setting("HOME", home.c_str());
        const RunResult run = run_editor({"--scratch=auto"}, load_and_exit_polls());
        EXPECT_EQ(run.exit_code, 0) << run.console;
        // Both rounds end up in directory 1, because the first run has let go of it by the time
        // the second starts.
        EXPECT_EQ(mode_of(home + "/.cache/tonspindel/1"), 0700u);
        // A relative cache path must be ignored. Had it been followed, the directory would have
        // appeared below the current one.
        EXPECT_FALSE(std::filesystem::exists("relative"));
    }
}

TEST_F(StartupTest, AMissingFileNamedOnTheCommandLineIsSaidAndTheSelectorFollows) {
    const std::string said = "\nFile nicht gefunden: nosuch.voc\nFile not found: nosuch.voc\n";
    // The polls run out while the box waits for its button.
    const RunResult waiting = run_editor({"nosuch.voc"}, script({start_dialog_polls(), idle_poll()}));
    EXPECT_EQ(waiting.console, said);
    // No click answers the box in this run, so it is still on the screen when the polls end and
    // its colour can be read there.
    EXPECT_EQ(pixel_at(205, 112), 3) << "no message box";
    EXPECT_EQ(editor.plain_colours, 0) << "a name beginning with n is no colour switch";

    // The same start again, this time with a click that closes the box. The selector then opens in
    // the current directory, where SOUND.VOC is the first file.
    const RunResult run = run_editor({"nosuch.voc"}, script({start_dialog_polls(), message_box_polls(),
                                                             choose_first_file_polls(), idle_poll(), exit_polls()}));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.polls_left, 0);
    EXPECT_EQ(editor.file_name, "SOUND.VOC");
}
