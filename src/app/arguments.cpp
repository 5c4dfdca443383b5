/*
 * Turns the command line into a ProgramArguments by passing over argv several times. Help and
 * version win over a conversion, and a conversion over an editing session, whose passes then pick
 * out the scratch directory, the file to open, the colour switch and a missing file, in that
 * order. The order matters because the switch test needs to know the chosen file. The disk is only
 * asked what exists; nothing is opened or printed here.
 */
#include "app/arguments.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view scratch_option = "--scratch=";

// Follows links, so a link to a plain file counts and a directory does not. With the error code a
// failed look-up yields false instead of throwing.
bool names_existing_file(const char* argument) {
    std::error_code error;
    return std::filesystem::is_regular_file(argument, error);
}

// Looks at the entry itself, so even a link that leads nowhere counts as existing and is not
// reported as missing.
bool names_existing_entry(const char* argument) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(argument, error));
}

// The switch's own letters, and what follows them.
std::size_t switch_length(std::string_view argument) {
    const auto is_n = [](char c) { return c == 'n' || c == 'N'; };
    if (!argument.empty() && is_n(argument[0])) return 1;
    if (argument.size() >= 2 && argument[0] == '/' && is_n(argument[1])) return 2;
    return 0;
}

// "nosuch.voc" and "n/take.voc" are names of files, not the switch.
bool asks_for_plain_colours(const char* argument) {
    const std::string_view text = argument;
    const std::size_t length = switch_length(text);
    if (length == 0) return false;
    if (length == text.size()) return true;
    // For "nx" the rest is "x", and the switch is taken unless a file nx exists; for "n.voc" the
    // dot rules it out.
    const std::string_view rest = text.substr(length);
    return rest.find_first_of("./") == std::string_view::npos && !names_existing_file(argument);
}

// --convert IN OUT [--rate HZ], in any order.
void read_convert_arguments(int argc, char** argv, ProgramArguments& arguments) {
    arguments.request = ProgramRequest::convert;
    std::vector<std::string> names;
    bool rate_seen = false;
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--convert") continue;
        if (argument != "--rate") {
            // Unknown options are not told apart from names: they are counted too, so one beside
            // IN and OUT fails the count of two below.
            names.emplace_back(argument);
            continue;
        }
        // Stepping i keeps the value out of the names. With --rate as the last argument, value
        // stays null and the test below turns that into a problem.
        const char* value = i + 1 < argc ? argv[++i] : nullptr;
        char* end = nullptr;
        const long rate = value == nullptr ? 0 : std::strtol(value, &end, 10);
        // end == value catches text with no number in it, and *end a tail, as in 8000x. A number
        // too large for long comes back as the limit of long and fails the range test, which also
        // keeps the later cast from losing anything.
        if (rate_seen || value == nullptr || end == value || *end != '\0' || rate < lowest_convert_rate_hz ||
            rate > highest_convert_rate_hz) {
            arguments.convert_problem = "--rate takes one rate from " + std::to_string(lowest_convert_rate_hz) +
                                        " to " + std::to_string(highest_convert_rate_hz) + " Hz";
            return;
        }
        rate_seen = true;
        arguments.convert_rate_hz = static_cast<int32_t>(rate);
    }
    if (names.size() != 2) {
        arguments.convert_problem = "--convert takes the names of two files, IN and OUT";
        return;
    }
    arguments.convert_in = names[0];
    arguments.convert_out = names[1];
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
        if (std::string_view(argv[i]) == "--convert") {
            // Gets the whole command line, so a name before --convert counts too, as in a.wav
            // --convert b.voc.
            read_convert_arguments(argc, argv, arguments);
            return arguments;
        }
    }
    // The option takes no place among the others: "n" after it is still first.
    std::vector<const char*> others;
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        const std::string_view argument = argv[i];
        if (argument.starts_with(scratch_option)) {
            arguments.scratch = argument.substr(scratch_option.size());
        } else {
            others.push_back(argv[i]);
        }
    }
    for (const char* argument : others) {
        if (names_existing_file(argument)) {
            arguments.file = argument;
            break;
        }
    }
    // The names are compared as text, not as pointers. In a directory with a file called n, a
    // first argument n has just become the file to open, so it leaves the colours alone.
    const bool first_is_switch =
        !others.empty() && arguments.file != others[0] && asks_for_plain_colours(others[0]);
    if (first_is_switch) arguments.plain_colours = 1;
    if (!arguments.file.empty()) return arguments;
    // With n nosuch.voc the search starts at index 1, so the switch is passed over and nosuch.voc
    // is the one named.
    for (std::size_t i = first_is_switch ? 1 : 0; i < others.size(); ++i) {
        if (names_existing_entry(others[i])) continue;
        arguments.missing_file = others[i];
        break;
    }
    return arguments;
}

std::string usage_text() {
    // The 4000 and 44100 in this text are typed in, not taken from lowest_convert_rate_hz and
    // highest_convert_rate_hz, so a change to those limits has to be repeated here.
    return "Usage: tonspindel [--scratch=DIR|--scratch=auto] [n|N|/n|/N] [FILE]\n"
           "       tonspindel --convert IN OUT [--rate HZ]\n"
           "       tonspindel --help | --version\n"
           "\n"
           "A mouse-driven editor for 8-bit mono sound samples in voice files (.voc).\n"
           "\n"
           "  FILE           open this voice file (a .sam file by its ending) after the\n"
           "                 start dialog, instead of the first file selection\n"
           "  n, N, /n, /N   as the first argument: captions in plain colours\n"
           "  --scratch=DIR  keep the scratch files in DIR (made when missing)\n"
           "  --scratch=auto keep them in the first free one of\n"
           "                 $XDG_CACHE_HOME/tonspindel/1, 2, ... ($HOME/.cache when\n"
           "                 XDG_CACHE_HOME is not set), so that several editors run\n"
           "  --convert IN OUT\n"
           "                 convert IN (a voice file, a .sam file, or WAV, AIFF, FLAC,\n"
           "                 Ogg, Opus, MP3) to OUT without a window: OUT ending in\n"
           "                 .voc is a voice file, .sam a .sam file, .wav a WAVE file\n"
           "                 (8-bit unsigned mono); exit 0, or 1 with a message on\n"
           "                 standard error and OUT as it was\n"
           "  --rate HZ      with --convert: the rate to convert to (4000 to 44100),\n"
           "                 else IN's own for a plain voice file and 11000 for others\n"
           "  --help         print this text and end\n"
           "  --version      print the name and version and end\n"
           "\n"
           "Without --scratch the editor keeps its scratch files in the directory it\n"
           "is started in, and one editor works in a directory at a time. Save Buffer\n"
           "writes PUFF_nnn.VOC beside the loaded file.\n"
           "\n"
           "Keys on the main screen: Space plays as the Play button does, Ctrl+S is\n"
           "File Save, Ctrl+O File Load, Ctrl+Q EXIT, Ctrl+Z undoes the last change\n"
           "and Ctrl+Shift+Z or Ctrl+Y redoes it; Escape stops a playback or a\n"
           "recording. The mouse does everything as well.\n"
           "\n"
           "After an edit, EXIT, closing the window, File Load and a dropped file\n"
           "first ask \"Save changes?\": Return saves (as File Save does), N goes on\n"
           "without saving, Escape cancels. A start after a crash offers the last\n"
           "session back (\"Recover last session?\").\n"
           "\n"
           "A voice file dropped on the window while the main screen waits is loaded\n"
           "as File Load would load it. See tonspindel(1).\n";
}

std::string version_text() { return std::string("tonspindel ") + TONSPINDEL_VERSION + "\n"; }
