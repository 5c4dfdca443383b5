#pragma once
// The command line: tonspindel [n|N|/n|/N] [FILE], --help, --version.

#include <cstdint>
#include <string>

enum class ProgramRequest { edit, help, version };

struct ProgramArguments {
    ProgramRequest request = ProgramRequest::edit;
    uint8_t plain_colours = 0;
    std::string file;  // the file to open instead of the first selection; "" for none
};

// The first --help or --version asks for that text and nothing else. Else
// the first argument that names an existing file is the file to open; the
// first argument, unless it is that file, gives plain colours when it begins
// with n, N, /n or /N. Everything else is ignored.
ProgramArguments read_arguments(int argc, char** argv);

// The texts that --help and --version print.
std::string usage_text();
std::string version_text();
