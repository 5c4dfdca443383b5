#pragma once
// The command line: tonspindel [--scratch=DIR|auto] [n|N|/n|/N] [FILE],
// --help, --version, or tonspindel --convert IN OUT [--rate HZ].

#include <cstdint>
#include <string>

enum class ProgramRequest { edit, help, version, convert };

struct ProgramArguments {
    ProgramRequest request = ProgramRequest::edit;
    uint8_t plain_colours = 0;
    std::string file;  // the file to open instead of the first selection; "" for none
    // A FILE given that does not exist: it is named in a message, then the
    // selector comes. "" for none.
    std::string missing_file;
    // The work directory of --scratch=: a path, "auto", or "" for the
    // current directory.
    std::string scratch;
    // --convert: from IN to OUT, at this rate (0: the default one). What is
    // wrong with the arguments, "" when nothing is.
    std::string convert_in;
    std::string convert_out;
    int32_t convert_rate_hz = 0;
    std::string convert_problem;
};

// The rates --rate takes, as the readout can show them.
inline constexpr int32_t lowest_convert_rate_hz = 4000;
inline constexpr int32_t highest_convert_rate_hz = 44100;

// The --scratch= value that asks for the first free numbered directory in
// the user's cache.
inline constexpr const char* automatic_scratch = "auto";

// The first --help or --version asks for that text and nothing else; else
// --convert anywhere asks for a conversion, of exactly two names and at
// most one --rate HZ. The
// last --scratch=VALUE names the work directory. Of the other arguments, the
// first that names an existing file is the file to open. The first argument,
// unless it is that file, is the plain-colours switch when it is n, N, /n or
// /N, or begins with one of them and neither names a file nor holds a dot or
// a slash after it. Without a file to open, the first argument that is
// neither the switch nor an existing directory is a missing file.
ProgramArguments read_arguments(int argc, char** argv);

// The texts that --help and --version print.
std::string usage_text();
std::string version_text();
