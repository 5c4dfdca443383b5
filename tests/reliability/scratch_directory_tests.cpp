// The directory of the scratch files: locked against a second editor for
// the whole run, free again when the holder dies however it dies, probed at
// start-up, and kept whatever the process's current directory becomes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/control_table.h"
#include "core/editor_state.h"
#include "platform/disk.h"
#include "sound/scratch_store.h"
#include "support/app_session.h"
#include "support/as_nobody.h"
#include "support/directory_contents.h"
#include "support/directory_holder.h"
#include "support/scratch_dir.h"
#include "support/work_area.h"
#include "ui/main_screen_layout.h"
#include "ui/message_box.h"

namespace {

namespace fs = std::filesystem;

class ScratchDirectoryTest : public ScratchDirTest {
protected:
    void TearDown() override {
        release_scratch_directory();
        ScratchDirTest::TearDown();
    }
};

// What take_scratch_directory answers in a process of its own, as nobody
// when asked to. The child inherits the store's state: the parent holds
// nothing when it asks.
ScratchDirectory taken_in_a_child(bool as_nobody) {
    const pid_t child = fork();
    if (child == 0) {
        const AsNobody nobody(as_nobody);
        if (!nobody.ok()) _exit(9);
        _exit(static_cast<int>(take_scratch_directory()));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return static_cast<ScratchDirectory>(WEXITSTATUS(status));
}

TEST_F(ScratchDirectoryTest, ASecondEditorFindsTheDirectoryLockedAndTouchesNothing) {
    const DirectoryHolder other;
    ASSERT_TRUE(other.holds());
    EXPECT_EQ(entry_names(directory_contents()), std::vector<std::string>{lock_file}) << "the probe is removed again";
    write_file_bytes(work_area_file, {1, 2, 3});
    const std::vector<std::string> before = entry_names(directory_contents());
    EXPECT_EQ(take_scratch_directory(), ScratchDirectory::locked);
    EXPECT_EQ(entry_names(directory_contents()), before);
    EXPECT_EQ(read_file_bytes(work_area_file), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(ScratchDirectoryTest, TheLockOfAKilledEditorIsFreeAgain) {
    DirectoryHolder other;
    ASSERT_TRUE(other.holds());
    EXPECT_EQ(taken_in_a_child(false), ScratchDirectory::locked);
    other.kill_it();
    // The lock file stays behind; its lock went with the process.
    EXPECT_TRUE(file_exists(lock_file));
    EXPECT_EQ(take_scratch_directory(), ScratchDirectory::ready);
}

TEST_F(ScratchDirectoryTest, LettingTheDirectoryGoRemovesTheLockFile) {
    ASSERT_EQ(take_scratch_directory(), ScratchDirectory::ready);
    release_scratch_directory();
    EXPECT_EQ(entry_names(directory_contents()), std::vector<std::string>{});
    EXPECT_EQ(taken_in_a_child(false), ScratchDirectory::ready);
}

TEST_F(ScratchDirectoryTest, ADirectoryThatTakesNoFileIsRefusedTouchingNothing) {
    const bool as_nobody = geteuid() == 0;
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    EXPECT_EQ(taken_in_a_child(as_nobody), ScratchDirectory::unwritable);
    EXPECT_EQ(entry_names(directory_contents()), std::vector<std::string>{});
    chmod(dir.c_str(), 0700);
}

TEST_F(ScratchDirectoryTest, ScratchFilesStayInTheStartDirectoryWhereverTheProcessGoes) {
    ASSERT_EQ(take_scratch_directory(), ScratchDirectory::ready);
    fs::create_directory("elsewhere");
    fs::current_path("elsewhere");
    write_file_bytes(work_area_file, {7});
    std::FILE* file = open_scratch_file(pass_file, "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_TRUE(file_exists(dir + "/" + pass_file));
    EXPECT_FALSE(file_exists(pass_file));
    // The clean-up acts there too, never here.
    delete_scratch_files();
    EXPECT_FALSE(file_exists(dir + "/" + pass_file));
    EXPECT_EQ(read_file_bytes(work_area_file), std::vector<uint8_t>{7});
}

TEST_F(ScratchDirectoryTest, AStartDirectoryRenamedDuringTheRunIsFollowed) {
    fs::create_directory("start");
    fs::current_path("start");
    ASSERT_EQ(take_scratch_directory(), ScratchDirectory::ready);
    enter_main_screen(ramp(3000));
    set_marks(100, 200);
    fs::current_path(dir);
    fs::rename("start", "moved");

    EXPECT_FALSE(run_main_loop(click_box(control_box(Control::delete_part))));

    EXPECT_EQ(editor.message_code, 0);
    EXPECT_LT(editor.sample_count, 3000u) << "the part went";
    EXPECT_EQ(file_length(dir + "/moved/daten.tmp"), int64_t{editor.sample_count} + 33);
    EXPECT_FALSE(file_exists(dir + "/start"));
}

TEST_F(ScratchDirectoryTest, AStartDirectoryDeletedDuringTheRunFailsEveryClickWithAMessage) {
    fs::create_directory("start");
    fs::current_path("start");
    ASSERT_EQ(take_scratch_directory(), ScratchDirectory::ready);
    enter_main_screen(ramp(3000));
    fs::current_path(dir);
    fs::remove_all(dir + "/start");
    const bool root_had_one = file_exists("/netad.tmp");

    EXPECT_FALSE(run_main_loop(click_box(control_box(Control::delete_part))));

    EXPECT_EQ(editor.message_code, message_work_files);
    EXPECT_EQ(entry_names(directory_contents()), std::vector<std::string>{}) << "nothing written where the process is";
    EXPECT_EQ(file_exists("/netad.tmp"), root_had_one) << "nor at the root";
}

}  // namespace
