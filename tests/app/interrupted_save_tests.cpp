// A save killed midway leaves its temporary file and the journal naming it;
// the next start of the editor removes both before anything else.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "sound/saving.h"
#include "sound/scratch_store.h"
#include "support/app_session.h"
#include "support/dialog_clicks.h"
#include "support/scratch_dir.h"

namespace {

class InterruptedSaveTest : public ScratchDirTest {};

}  // namespace

TEST_F(InterruptedSaveTest, TheNextStartRemovesTheTemporaryFileAndTheJournal) {
    write_file_bytes("song.voc", {1, 2, 3});
    const std::string temporary = save_temporary_path(dir, 0);
    // The planted name has to be one the saving code recognises as its own, or the test would set
    // up some other situation than a killed save.
    ASSERT_TRUE(is_save_temporary_path(temporary));
    write_file_bytes(temporary, {9, 9});
    const std::string journal_line = temporary + "\n";
    write_file_bytes(save_journal_file, std::vector<uint8_t>(journal_line.begin(), journal_line.end()));

    // The start dialog is passed and the selector cancelled, so the run ends with exit code 1
    // without a sample being opened.
    const RunResult run = run_editor({}, script({start_dialog_polls(), cancel_selector_polls()}));

    EXPECT_EQ(run.exit_code, 1);
    EXPECT_FALSE(file_exists(temporary));
    EXPECT_FALSE(file_exists(save_journal_file));
    EXPECT_EQ(read_file_bytes("song.voc"), (std::vector<uint8_t>{1, 2, 3})) << "the target is not touched";
}

TEST_F(InterruptedSaveTest, TheNextStartFinishesAnInPlaceCopyUnderEveryName) {
    write_file_bytes("song.voc", {1, 2, 3});
    // A hard link gives one file two names. Writing into that file shows under both, while putting
    // a new file in place of song.voc would leave other.voc with 1, 2, 3.
    ASSERT_EQ(link("song.voc", "other.voc"), 0);
    const std::string temporary = save_temporary_path(dir, 0);
    write_file_bytes(temporary, {9, 8, 7, 6});
    // The zero byte is built by count because a "\0" literal would convert to an empty string. The
    // marker and target after it distinguish this journal from the one above, whose bare name
    // leads to removal.
    const std::string journal_line = temporary + std::string(1, '\0') + save_journal_complete + "song.voc\n";
    write_file_bytes(save_journal_file, std::vector<uint8_t>(journal_line.begin(), journal_line.end()));

    const RunResult run = run_editor({}, script({start_dialog_polls(), cancel_selector_polls()}));

    EXPECT_EQ(run.exit_code, 1);
    EXPECT_FALSE(file_exists(temporary));
    EXPECT_FALSE(file_exists(save_journal_file));
    EXPECT_EQ(read_file_bytes("song.voc"), (std::vector<uint8_t>{9, 8, 7, 6}));
    EXPECT_EQ(read_file_bytes("other.voc"), (std::vector<uint8_t>{9, 8, 7, 6}));
}
