/*
 * Checks opening, deleting and syncing through a directory handle, using real files, folders and a
 * named pipe in a scratch directory. Names are given relative to the handle, and results are then
 * read back by bare name from the current directory, which is the same one.
 */
#include "platform/disk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "support/scratch_dir.h"

namespace {

class DiskTest : public ScratchDirTest {};

// Only a regular file opens, in every mode the program names; anything else
// under the name fails at once, a pipe without a partner included.
TEST_F(DiskTest, OnlyARegularFileOpensInADirectory) {
    write_file_bytes("plain", {1, 2, 3});
    std::filesystem::create_directory("folder");
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    const int directory = open_directory(dir);
    ASSERT_GE(directory, 0);
    struct Case {
        const char* name;
        const char* mode;
        bool opens;
    };
    // The order matters for missing: it must fail to open for reading before wb+ creates it. plain
    // is opened only in modes that do not truncate, so its bytes can be compared at the end.
    const std::vector<Case> cases = {
        {"plain", "rb", true},   {"plain", "rb+", true},  {"plain", "r", true},
        {"folder", "rb", false}, {"folder", "rb+", false}, {"folder", "wb", false},
        {"pipe", "rb", false},   {"pipe", "wb", false},    {"/dev/null", "wb", false},
        {"missing", "rb", false}, {"missing", "wb+", true},
    };
    for (const Case& c : cases) {
        std::FILE* file = open_file_at(directory, c.name, c.mode);
        EXPECT_EQ(file != nullptr, c.opens) << c.name << " " << c.mode;
        if (file != nullptr) std::fclose(file);
    }
    close_directory(directory);
    EXPECT_EQ(read_file_bytes("plain"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(DiskTest, DeletingInADirectoryNeverRemovesADirectory) {
    // The folder is empty because a call able to remove directories would succeed on it; its
    // survival is the proof.
    std::filesystem::create_directory("empty");
    write_file_bytes("plain", {1});
    const int directory = open_directory(dir);
    delete_file_at(directory, "empty");
    delete_file_at(directory, "plain");
    delete_file_at(directory, "missing");
    close_directory(directory);
    EXPECT_TRUE(std::filesystem::is_directory("empty"));
    EXPECT_FALSE(file_exists("plain"));
}

}  // namespace

TEST_F(DiskTest, TheCurrentDirectoryIsSyncedAsAnOpenedOneIs) {
    // The scratch files live in the current directory until start-up opens one.
    EXPECT_TRUE(sync_directory_at(current_directory_handle()));
    const int directory = open_directory(".");
    ASSERT_GE(directory, 0);
    EXPECT_TRUE(sync_directory_at(directory));
    close_directory(directory);
}
