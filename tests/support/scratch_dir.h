#pragma once
// Every test that touches scratch files runs in a fresh directory of its own,
// with the editor state at its initial values.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class ScratchDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string dir;  // the test's current directory

private:
    std::string previous_dir;
};

// The project's source tree and the shared fixtures beside the checkout.
std::string source_dir();
std::string shared_fixture(const std::string& name);  // "" when absent

std::vector<uint8_t> read_file_bytes(const std::string& path);
void write_file_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool file_exists(const std::string& path);
// Run a shell command; its exit status.
int run_command(const std::string& command);
// True when the program is on the PATH.
bool have_program(const std::string& name);
