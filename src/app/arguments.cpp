#include "app/arguments.h"

#include <filesystem>
#include <string_view>

namespace {

bool names_existing_file(const char* argument) {
    std::error_code error;
    return std::filesystem::is_regular_file(argument, error);
}

bool asks_for_plain_colours(std::string_view argument) {
    const auto is_n = [](char c) { return c == 'n' || c == 'N'; };
    if (!argument.empty() && is_n(argument[0])) return true;
    return argument.size() >= 2 && argument[0] == '/' && is_n(argument[1]);
}

}  // namespace

ProgramArguments read_arguments(int argc, char** argv) {
    ProgramArguments arguments;
    // Asked for a text, the program looks at no file at all.
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help") arguments.request = ProgramRequest::help;
        if (argument == "--version") arguments.request = ProgramRequest::version;
        if (arguments.request != ProgramRequest::edit) return arguments;
    }
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        if (names_existing_file(argv[i])) {
            arguments.file = argv[i];
            break;
        }
    }
    if (argc >= 2 && argv[1] != nullptr && arguments.file != argv[1] && asks_for_plain_colours(argv[1])) {
        arguments.plain_colours = 1;
    }
    return arguments;
}

std::string usage_text() {
    return "Usage: tonspindel [n|N|/n|/N] [FILE]\n"
           "       tonspindel --help | --version\n"
           "\n"
           "A mouse-driven editor for 8-bit mono sound samples in voice files (.voc).\n"
           "\n"
           "  FILE         open this voice file (a .sam file by its ending) after the\n"
           "               start dialog, instead of the first file selection\n"
           "  n, N, /n, /N as the first argument: captions in plain colours\n"
           "  --help       print this text and end\n"
           "  --version    print the name and version and end\n"
           "\n"
           "The editor keeps its scratch files in the directory it is started in.\n"
           "A voice file dropped on the window while the main screen waits is loaded\n"
           "as File Load would load it. See tonspindel(1).\n";
}

std::string version_text() { return std::string("tonspindel ") + TONSPINDEL_VERSION + "\n"; }
