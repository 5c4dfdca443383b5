// Any command line (the input split at its zero bytes), in a directory that
// holds a file, a directory and links: --help or --version, whichever comes
// first, asks for its text alone; else the file is the first argument that
// is a regular file (through links), and plain colours come only from a
// first argument that is not that file and begins with n, N, /n or /N.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/arguments.h"
#include "fuzz_support.h"

namespace {

void make_neighbours() {
    static bool made = false;
    if (made) return;
    made = true;
    write_fuzz_input(nullptr, 0);  // enters the fuzzing directory
    std::FILE* file = std::fopen("n.voc", "wb");
    if (file == nullptr) std::abort();
    std::fclose(file);
    if (mkdir("nested", 0777) != 0 || symlink("n.voc", "link") != 0 || symlink("nested", "folder") != 0 ||
        symlink("missing", "dangling") != 0) {
        std::abort();
    }
}

bool is_regular(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool asks_plain(const std::string& argument) {
    const auto n = [](char c) { return c == 'n' || c == 'N'; };
    return (!argument.empty() && n(argument[0])) || (argument.size() >= 2 && argument[0] == '/' && n(argument[1]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    make_neighbours();
    std::vector<std::string> texts = {"tonspindel"};
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            texts.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    if (size > 0) texts.push_back(current);
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);

    const ProgramArguments arguments = read_arguments(static_cast<int>(texts.size()), argv.data());

    ProgramRequest request = ProgramRequest::edit;
    for (std::size_t i = 1; i < texts.size() && request == ProgramRequest::edit; ++i) {
        if (texts[i] == "--help") request = ProgramRequest::help;
        if (texts[i] == "--version") request = ProgramRequest::version;
    }
    if (arguments.request != request) std::abort();
    if (request != ProgramRequest::edit) {
        if (!arguments.file.empty() || arguments.plain_colours != 0) std::abort();
        return 0;
    }
    std::size_t file = 1;
    while (file < texts.size() && !is_regular(texts[file])) ++file;
    const std::string expected = file < texts.size() ? texts[file] : "";
    if (arguments.file != expected) std::abort();
    const bool plain = texts.size() > 1 && file != 1 && asks_plain(texts[1]);
    if (arguments.plain_colours != (plain ? 1 : 0)) std::abort();
    return 0;
}
