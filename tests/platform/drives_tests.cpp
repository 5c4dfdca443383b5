/*
 * Checks how a directory is matched to a drive, which roots count as drives, and what a directory
 * listing contains. A drive is a root path, numbered by its place in the list. Some tests use
 * lists of their own and others the machine's real roots, so the latter check only rules that hold
 * on any machine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/drives_testing.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

class DrivesTest : public ScratchDirTest {
protected:
    void TearDown() override {
        // Takes back the roots a test has set, which would otherwise carry over to the next test
        // in the same process.
        set_drive_roots_for_tests({});
        ScratchDirTest::TearDown();
    }
};

TEST_F(DrivesTest, CurrentDriveIsTheLongestRootThatHoldsTheDirectory) {
    // The empty root at index 2 must match nothing, although it is a prefix of every path. A root
    // matches whole path components only: /media/usb2/x falls back to drive 0, and
    // /media/usb/innermost belongs to 3, not 4.
    const std::vector<std::string> roots{"/", "/home/anna", "", "/media/usb", "/media/usb/inner"};
    struct Case {
        std::string directory;
        int drive;
    };
    for (const Case& c : std::vector<Case>{{"/", 0},
                                           {"/home", 0},
                                           {"/home/anna", 1},
                                           {"/home/anna/sounds", 1},
                                           {"/home/annabel", 0},
                                           {"/media/usb", 3},
                                           {"/media/usb2/x", 0},
                                           {"/media/usb/inner/deep", 4},
                                           {"/media/usb/innermost", 3}}) {
        EXPECT_EQ(drive_of_directory(roots, c.directory), c.drive) << c.directory;
    }
}

TEST_F(DrivesTest, RealDrivesAreTheRootTheHomeAndTheMountedVolumes) {
    setenv("HOME", dir.c_str(), 1);
    std::vector<std::string> roots = drive_roots();
    ASSERT_GE(roots.size(), 2u);
    // The root, the home directory and at most nine volumes.
    EXPECT_LE(roots.size(), 11u);
    EXPECT_EQ(roots[0], "/");
    EXPECT_EQ(roots[1], dir);
    const std::vector<std::string> volumes(roots.begin() + 2, roots.end());
    EXPECT_TRUE(std::is_sorted(volumes.begin(), volumes.end()));
    for (const std::string& volume : volumes) {
        const fs::path parent = fs::path(volume).parent_path();
        // Volumes under /run/media lie one level deeper, below a directory for each user.
        const bool mounted_there = parent == "/media" || parent == "/mnt" || parent.parent_path() == "/run/media";
        EXPECT_TRUE(mounted_there) << volume;
        EXPECT_TRUE(fs::is_directory(volume)) << volume;
    }

    unsetenv("HOME");
    roots = drive_roots();
    ASSERT_GE(roots.size(), 2u);
    // Without HOME the second place stays as an empty string, so the volumes still start at index
    // 2.
    EXPECT_EQ(roots[1], "");
}

TEST_F(DrivesTest, TestRootsReplaceTheRealOnesAndForgetTheDirectoriesUsed) {
    set_drive_roots_for_tests({"/x", "/y"});
    remember_drive_directory("/y", "/y/sub");
    EXPECT_EQ(drive_directory("/y"), "/y/sub");
    // Setting even the same roots again forgets the remembered directory, and the drive falls back
    // to its root.
    set_drive_roots_for_tests({"/x", "/y"});
    EXPECT_EQ(drive_roots(), (std::vector<std::string>{"/x", "/y"}));
    EXPECT_EQ(drive_directory("/y"), "/y");
}

TEST_F(DrivesTest, DirectoryEntriesLeaveOutHiddenNamesAndOthersThanFilesAndDirectories) {
    fs::create_directories(dir + "/sub");
    fs::create_directories(dir + "/.hidden_dir");
    write_file_bytes(dir + "/a.voc", {1});
    write_file_bytes(dir + "/.hidden.voc", {1});
    fs::create_symlink(dir + "/a.voc", dir + "/link.voc");
    fs::create_symlink(dir + "/sub", dir + "/link_dir");
    // Links are judged by their target: one to a file counts as a file, one to a directory as a
    // directory, and this one, with no target, is left out.
    fs::create_symlink(dir + "/gone", dir + "/broken.voc");
    DirectoryEntries entries;
    ASSERT_TRUE(read_directory(dir, entries));
    // Sorted first, as a file system lists its entries in no fixed order.
    std::sort(entries.files.begin(), entries.files.end());
    std::sort(entries.directories.begin(), entries.directories.end());
    EXPECT_EQ(entries.files, (std::vector<std::string>{"a.voc", "link.voc"}));
    EXPECT_EQ(entries.directories, (std::vector<std::string>{".", "..", "link_dir", "sub"}));

    EXPECT_FALSE(read_directory(dir + "/missing", entries));
    // entries still held . and .. after the first listing, so their absence here also shows that
    // old contents do not remain.
    ASSERT_TRUE(read_directory("/", entries));
    EXPECT_EQ(std::count(entries.directories.begin(), entries.directories.end(), "."), 0);
    EXPECT_EQ(std::count(entries.directories.begin(), entries.directories.end(), ".."), 0);
}
