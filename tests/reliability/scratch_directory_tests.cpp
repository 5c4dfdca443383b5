// The directory of the scratch files: locked against a second editor for
// the whole run, free again when the holder dies however it dies, probed at
// start-up, and kept whatever the process's current directory becomes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/control_table.h"
#include "core/editor_state.h"
#include "platform/disk.h"
#include "platform/disk_testing.h"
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

// Tests here take the directory in the test process itself, so a hold left by one test would still
// be there in the next.
class ScratchDirectoryTest : public ScratchDirTest {
protected:
    // Runs after each test, also when the directory was refused or already released. The hold goes
    // before the base class does its own teardown.
    void TearDown() override {
        release_scratch_directory();
        ScratchDirTest::TearDown();
    }
};

// What take_scratch_directory answers in a process of its own, as nobody
// when asked to. The child inherits the store's state: the parent holds
// nothing when it asks.
ScratchDirectory taken_in_a_child(bool as_nobody) {
    // The enumerator travels back as the child's exit status, so it must fit in 0 to 255. A child
    // that gets the directory drops its lock by ending, but leaves the lock file behind, because
    // nothing releases it.
    const pid_t child = fork();
    if (child == 0) {
        const AsNobody nobody(as_nobody);
        // Status 9 means the switch of user failed and the question was never asked. _exit skips
        // the test framework's exit handlers and the buffered output inherited from the parent.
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
    // Written after the holder has the directory, so a refused take that cleaned up or rewrote
    // scratch files would show in the names or the bytes.
    write_file_bytes(work_area_file, {1, 2, 3});
    const std::vector<std::string> before = entry_names(directory_contents());
    EXPECT_EQ(take_scratch_directory(), ScratchDirectory::locked);
    EXPECT_EQ(entry_names(directory_contents()), before);
    EXPECT_EQ(read_file_bytes(work_area_file), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(ScratchDirectoryTest, TheLockOfAKilledEditorIsFreeAgain) {
    DirectoryHolder other;
    ASSERT_TRUE(other.holds());
    // Asked in a child first, to show that the lock really was held before the kill. Without this,
    // the take at the end would prove nothing.
    EXPECT_EQ(taken_in_a_child(false), ScratchDirectory::locked);
    other.kill_it();
    // The lock file stays behind; its lock went with the process.
    EXPECT_TRUE(file_exists(lock_file));
    // The file's mere existence must not count as a lock, or one crash would block the directory
    // for good.
    EXPECT_EQ(take_scratch_directory(), ScratchDirectory::ready);
}

TEST_F(ScratchDirectoryTest, LettingTheDirectoryGoRemovesTheLockFile) {
    ASSERT_EQ(take_scratch_directory(), ScratchDirectory::ready);
    release_scratch_directory();
    EXPECT_EQ(entry_names(directory_contents()), std::vector<std::string>{});
    // The missing file alone does not show that the lock was dropped, so a second process has to
    // get the directory as well.
    EXPECT_EQ(taken_in_a_child(false), ScratchDirectory::ready);
}

TEST_F(ScratchDirectoryTest, ADirectoryThatTakesNoFileIsRefusedTouchingNothing) {
    // Root may write whatever the mode bits say, so under root the child has to become nobody for
    // 0555 to have an effect. An ordinary user is stopped as it is.
    const bool as_nobody = geteuid() == 0;
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    EXPECT_EQ(taken_in_a_child(as_nobody), ScratchDirectory::unwritable);
    EXPECT_EQ(entry_names(directory_contents()), std::vector<std::string>{});
    // Write permission comes back so that the directory can be emptied and removed afterwards.
    chmod(dir.c_str(), 0700);
}

TEST_F(ScratchDirectoryTest, ScratchFilesStayInTheStartDirectoryWhereverTheProcessGoes) {
    ASSERT_EQ(take_scratch_directory(), ScratchDirectory::ready);
    fs::create_directory("elsewhere");
    fs::current_path("elsewhere");
    // A decoy with a scratch file's name in the new current directory. It must survive the
    // clean-up below, which would delete it if names were resolved against the current directory.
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
    // The process leaves before the rename. Had it stayed inside, its current directory would have
    // followed the rename too, and relative names would have worked without the store's help.
    fs::current_path(dir);
    fs::rename("start", "moved");

    EXPECT_FALSE(run_main_loop(click_box(control_box(Control::delete_part))));

    EXPECT_EQ(editor.message_code, message_none);
    EXPECT_LT(editor.sample_count, 3000u) << "the part went";
    // The work file is 33 bytes longer than its samples: 2900 samples would make 2933 bytes. A
    // match shows that the shortened file was written under the directory's new name.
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
    // A file of this name may already lie at the root for other reasons, so the test compares
    // before and after instead of demanding that there is none. A directory prefix that came out
    // empty would put the file there.
    const bool root_had_one = file_exists("/netad.tmp");

    EXPECT_FALSE(run_main_loop(click_box(control_box(Control::delete_part))));

    EXPECT_EQ(editor.message_code, message_work_files);
    // "start" was the sole entry here, so an empty listing also shows that the directory was not
    // made again.
    EXPECT_EQ(entry_names(directory_contents()), std::vector<std::string>{}) << "nothing written where the process is";
    EXPECT_EQ(file_exists("/netad.tmp"), root_had_one) << "nor at the root";
}

// Each entry as "name kind", the entry itself and never what a link names,
// without reading a pipe; the files' bytes are looked at by name.
std::vector<std::string> entries(const std::string& where = ".") {
    std::vector<std::string> listed;
    for (const fs::directory_entry& entry : fs::directory_iterator(where)) {
        // symlink_status looks at the link itself, so a dangling link is listed as "link" instead
        // of as something not found.
        const fs::file_type type = entry.symlink_status().type();
        const char* kind = type == fs::file_type::regular     ? "file"
                           : type == fs::file_type::directory ? "directory"
                           : type == fs::file_type::fifo      ? "pipe"
                           : type == fs::file_type::symlink   ? "link"
                                                               : "other";
        listed.push_back(entry.path().filename().string() + " " + kind);
    }
    // Directory iteration has no fixed order. Sorting lets two listings be compared with ==.
    std::sort(listed.begin(), listed.end());
    return listed;
}

// A probe or lock file left behind by an earlier run, of every kind.
void make_stale_entry(const std::string& name, const std::string& kind) {
    if (kind == "file") write_file_bytes(name, {9, 8, 7});
    // "full directory" passes through two branches: the directory is made here and filled by the
    // next line. The order matters.
    if (kind == "directory" || kind == "full directory") fs::create_directory(name);
    if (kind == "full directory") write_file_bytes(name + "/inside", {1});
    int made = 0;
    if (kind == "pipe") made = mkfifo(name.c_str(), 0644);
    // A link stores its target as plain text, so this succeeds without target.txt. The caller
    // makes that file when the link should lead somewhere.
    if (kind == "link") made = symlink("target.txt", name.c_str());
    if (kind == "dangling link") made = symlink("nowhere.txt", name.c_str());
    ASSERT_EQ(made, 0) << kind;
}

TEST_F(ScratchDirectoryTest, TheProbeIsNeverWrittenThroughALink) {
    write_file_bytes("target.txt", {'k', 'e', 'e', 'p'});
    for (const char* kind : {"link", "dangling link"}) {
        SCOPED_TRACE(kind);
        make_stale_entry(probe_file, kind);
        const std::vector<std::string> before = entries();
        EXPECT_EQ(take_scratch_directory(), ScratchDirectory::probe_in_the_way);
        // The two kinds fail differently: writing through the dangling link would create
        // nowhere.txt, seen in this listing, while writing through the other would change
        // target.txt, seen in its bytes.
        EXPECT_EQ(entries(), before) << "no lock file left, the link kept, nothing made where it points";
        EXPECT_EQ(read_file_bytes("target.txt"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
        // Removes the link and not its target, so target.txt is still there for the second round.
        fs::remove(probe_file);
    }
}

TEST_F(ScratchDirectoryTest, AStaleProbeThatIsOursGoesAndTheDirectoryIsTaken) {
    // The directory is empty here and can simply be removed. One with something inside is refused,
    // as the next test shows.
    for (const char* kind : {"file", "pipe", "directory"}) {
        SCOPED_TRACE(kind);
        make_stale_entry(probe_file, kind);
        EXPECT_EQ(take_scratch_directory(), ScratchDirectory::ready);
        EXPECT_EQ(entries(), std::vector<std::string>{"sperre.tmp file"});
        release_scratch_directory();
        EXPECT_EQ(entries(), std::vector<std::string>{});
    }
}

TEST_F(ScratchDirectoryTest, AStaleEntryThatIsNotOursIsNamedAndKept) {
    struct Case {
        const char* name;
        const char* kind;
        ScratchDirectory refusal;
    };
    // The two names follow different rules: an empty directory or a pipe in the probe's place is
    // cleared away, but in the lock file's place it is refused and kept. The link in the last row
    // dangles, since this test makes no target.txt.
    for (const Case& c : std::vector<Case>{{probe_file, "full directory", ScratchDirectory::probe_in_the_way},
                                           {lock_file, "directory", ScratchDirectory::lock_in_the_way},
                                           {lock_file, "full directory", ScratchDirectory::lock_in_the_way},
                                           {lock_file, "pipe", ScratchDirectory::lock_in_the_way},
                                           {lock_file, "link", ScratchDirectory::lock_in_the_way}}) {
        SCOPED_TRACE(std::string(c.name) + " " + c.kind);
        make_stale_entry(c.name, c.kind);
        const std::vector<std::string> before = entries();
        EXPECT_EQ(take_scratch_directory(), c.refusal);
        EXPECT_EQ(entries(), before);
        fs::remove_all(c.name);
        // Success now shows that the refusal left no hold or lock behind and that the entry was
        // the sole obstacle.
        EXPECT_EQ(take_scratch_directory(), ScratchDirectory::ready) << "once it is gone";
        release_scratch_directory();
    }
}

TEST_F(ScratchDirectoryTest, WithoutLocksOnTheFileSystemTheDirectoryIsRefusedAndNoLockFileIsLeft) {
    for (const int error : {ENOLCK, EOPNOTSUPP}) {
        SCOPED_TRACE(error);
        // Makes the lock attempt fail with this error code. The setting outlasts the call, so it
        // covers both takes below and is cleared at the end of the round.
        set_lock_failure_for_tests(error);
        EXPECT_EQ(take_scratch_directory(), ScratchDirectory::no_locking);
        // The lock file did not exist before this take, so whatever the attempt created has to be
        // gone again.
        EXPECT_EQ(entries(), std::vector<std::string>{});
        // One of an earlier run stays as it was: no lock guarded it.
        write_file_bytes(lock_file, {5});
        EXPECT_EQ(take_scratch_directory(), ScratchDirectory::no_locking);
        EXPECT_EQ(read_file_bytes(lock_file), std::vector<uint8_t>{5});
        fs::remove(lock_file);
        set_lock_failure_for_tests(std::nullopt);
    }
}

// Another user's leftovers in a directory that every user may write in.
class SharedDirectoryTest : public ScratchDirectoryTest {
protected:
    void SetUp() override {
        ScratchDirectoryTest::SetUp();
        // A skip in SetUp also keeps the test body from running, so the tests below can rely on
        // being root.
        if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
        ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    }
};

TEST_F(SharedDirectoryTest, AnotherUsersStaleLockFileIsLockedReadOnlyOrNamedWhenItCannotBeOpened) {
    struct Case {
        mode_t mode;
        ScratchDirectory answer;
    };
    // Nobody is neither owner nor group, so the last octal digit decides: 4 in 0444 and 0644 lets
    // it open the file for reading, which is enough to lock it, while 0 in 0600 and 0400 does not.
    for (const Case& c : std::vector<Case>{{0444, ScratchDirectory::ready},
                                           {0644, ScratchDirectory::ready},
                                           {0600, ScratchDirectory::lock_in_the_way},
                                           {0400, ScratchDirectory::lock_in_the_way}}) {
        SCOPED_TRACE(c.mode);
        write_file_bytes(lock_file, {});
        // Set explicitly, because the mode of a newly created file depends on the umask.
        ASSERT_EQ(chmod(lock_file, c.mode), 0);
        EXPECT_EQ(taken_in_a_child(true), c.answer);
        EXPECT_TRUE(file_exists(lock_file)) << "another user's file is left as it is";
        fs::remove(lock_file);
    }
}

TEST_F(SharedDirectoryTest, AnEditorWithAPrivateUmaskLeavesALockAnotherUserCanTry) {
    // The holder's process inherits this umask. Left to it, a file created as 0644 would end up as
    // 0600, which another user cannot open. The old mask returns before the assertion, so a
    // failure cannot carry it into later tests.
    const mode_t kept = umask(077);
    DirectoryHolder other;
    umask(kept);
    ASSERT_TRUE(other.holds());
    // "locked" and not "lock_in_the_way" is the point: nobody could open the file and found the
    // lock taken.
    EXPECT_EQ(taken_in_a_child(true), ScratchDirectory::locked);
    other.kill_it();
    EXPECT_EQ(taken_in_a_child(true), ScratchDirectory::ready);
}

TEST_F(SharedDirectoryTest, AProbeThatCannotBeRemovedIsNamedOrTheDirectoryIsUnwritable) {
    struct Case {
        mode_t directory_mode;
        ScratchDirectory answer;
    };
    // Sticky: another user's file stays; read-only: nothing may go.
    for (const Case& c : std::vector<Case>{{01777, ScratchDirectory::probe_in_the_way},
                                           {0555, ScratchDirectory::unwritable}}) {
        SCOPED_TRACE(c.directory_mode);
        // The lock file is there already, so the lock can be had.
        write_file_bytes(lock_file, {});
        write_file_bytes(probe_file, {1, 2});
        ASSERT_EQ(chmod(dir.c_str(), c.directory_mode), 0);
        EXPECT_EQ(taken_in_a_child(true), c.answer);
        // Neither refusal may have emptied or overwritten the old probe on the way.
        EXPECT_EQ(read_file_bytes(probe_file), (std::vector<uint8_t>{1, 2}));
        ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
        fs::remove(probe_file);
        fs::remove(lock_file);
    }
}

}  // namespace
