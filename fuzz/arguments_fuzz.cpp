// Any command line (the input split at its zero bytes), in a directory that
// holds a file, a directory and links: --help or --version, whichever comes
// first, asks for its text alone; else --scratch= names the work directory
// and takes no place among the others, the file is the first other argument
// that is a regular file (through links), plain colours come only from a
// first argument that is not that file and is the switch (n, N, /n, /N, or
// one followed by no dot or slash), and without a file the first argument
// past the switch that does not exist at all is the missing file; --convert
// anywhere asks for a conversion of two names, at most one --rate HZ.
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

bool exists_at_all(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// The switch: n, N, /n or /N alone, or followed by letters with neither a
// dot nor a slash among them and naming no file.
bool asks_plain(const std::string& argument) {
    const auto n = [](char c) { return c == 'n' || c == 'N'; };
    std::size_t letters = 0;
    if (!argument.empty() && n(argument[0])) letters = 1;
    if (argument.size() >= 2 && argument[0] == '/' && n(argument[1])) letters = 2;
    if (letters == 0) return false;
    if (letters == argument.size()) return true;
    return argument.find_first_of("./", letters) == std::string::npos && !is_regular(argument);
}

// --convert: exactly two names besides it and at most one --rate HZ, HZ a
// whole number from the lowest to the highest rate; anything else is a
// problem named, with no names taken.
void check_conversion(const std::vector<std::string>& texts, const ProgramArguments& arguments) {
    std::vector<std::string> names;
    int rates = 0;
    bool rate_wrong = false;
    long rate = 0;
    for (std::size_t i = 1; i < texts.size() && !rate_wrong; ++i) {
        if (texts[i] == "--convert") continue;
        if (texts[i] != "--rate") {
            names.push_back(texts[i]);
            continue;
        }
        ++rates;
        const bool has_value = i + 1 < texts.size();
        const std::string value = has_value ? texts[++i] : "";
        char* end = nullptr;
        rate = std::strtol(value.c_str(), &end, 10);
        rate_wrong = rates > 1 || !has_value || value.empty() || *end != '\0' || rate < lowest_convert_rate_hz ||
                     rate > highest_convert_rate_hz;
    }
    const bool fine = !rate_wrong && names.size() == 2;
    if (arguments.convert_problem.empty() != fine) std::abort();
    if (!fine) return;
    if (arguments.convert_in != names[0] || arguments.convert_out != names[1]) std::abort();
    if (arguments.convert_rate_hz != (rates == 1 ? rate : 0)) std::abort();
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
    for (std::size_t i = 1; i < texts.size() && request == ProgramRequest::edit; ++i) {
        if (texts[i] == "--convert") request = ProgramRequest::convert;
    }
    if (arguments.request != request) std::abort();
    if (request != ProgramRequest::edit) {
        if (!arguments.file.empty() || arguments.plain_colours != 0) std::abort();
    }
    if (request == ProgramRequest::convert) {
        check_conversion(texts, arguments);
        return 0;
    }
    if (request != ProgramRequest::edit) return 0;
    // The work directory option takes no place among the others.
    std::vector<std::string> others;
    std::string scratch;
    for (std::size_t i = 1; i < texts.size(); ++i) {
        if (texts[i].starts_with("--scratch=")) {
            scratch = texts[i].substr(10);
        } else {
            others.push_back(texts[i]);
        }
    }
    if (arguments.scratch != scratch) std::abort();
    std::size_t file = 0;
    while (file < others.size() && !is_regular(others[file])) ++file;
    const std::string expected = file < others.size() ? others[file] : "";
    if (arguments.file != expected) std::abort();
    const bool plain = !others.empty() && file != 0 && asks_plain(others[0]);
    if (arguments.plain_colours != (plain ? 1 : 0)) std::abort();
    std::string missing;
    if (expected.empty()) {
        for (std::size_t i = plain ? 1 : 0; i < others.size(); ++i) {
            if (exists_at_all(others[i])) continue;
            missing = others[i];
            break;
        }
    }
    if (arguments.missing_file != missing) std::abort();
    return 0;
}
