/*
 * Gives each test an empty current directory and offers small helpers for files and shell
 * commands. SetUp remembers the old directory, enters the new one and resets the global state;
 * TearDown goes back and deletes the tree. Relative file names in a test therefore stay inside its
 * own directory.
 */
#include "support/scratch_dir.h"
#include "platform/disk_testing.h"
#include "platform/process_testing.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "core/editor_state.h"
#include "platform/disk.h"
#include "platform/process.h"

namespace fs = std::filesystem;

void ScratchDirTest::SetUp() {
    previous_dir = fs::current_path().string();
    std::string pattern = (fs::temp_directory_path() / "tonspindel-test-XXXXXX").string();
    // mkdtemp replaces the Xs in place, so pattern holds the real name afterwards. A failure
    // leaves SetUp here, before the current directory changes.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    fs::current_path(dir);
    reset_editor_state();
    set_free_disk_space_for_tests(std::nullopt);
    throw_on_process_end(true);
}

void ScratchDirTest::TearDown() {
    // Leave the directory before deleting it, so the process never stands in a removed one.
    fs::current_path(previous_dir);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

std::string source_dir() { return TONSPINDEL_SOURCE_DIR; }

std::string shared_fixture(const std::string& name) {
    const fs::path path = fs::path(TONSPINDEL_SOURCE_DIR) / ".." / "shared" / "fixtures" / name;
    return fs::exists(path) ? fs::canonical(path).string() : std::string();
}

std::vector<uint8_t> read_file_bytes(const std::string& path) {
    // A file that cannot be opened gives an empty vector, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool file_exists(const std::string& path) { return fs::exists(path); }

int run_command(const std::string& command) {
    const int status = std::system(command.c_str());
    // A command that exits with 3 gives 3; one ended by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool have_program(const std::string& name) {
    return run_command("command -v " + name + " >/dev/null 2>&1") == 0;
}
