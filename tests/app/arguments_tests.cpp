/*
 * Checks how the command line is turned into a ProgramArguments value, and what the usage and
 * version texts say. The parsing tests are tables: a row holds the arguments and the expected
 * fields, and a loop sends it through ArgumentsTest::read and compares. Whether a word counts as a
 * file depends on the disk, so the fixture creates a few real files and directories first. Failure
 * messages show the arguments in brackets, which keeps an empty one or a leading blank visible.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/arguments.h"
#include "support/scratch_dir.h"

namespace {

class ArgumentsTest : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        // N2 has no dot or slash, so only its existence as a file keeps it from being the colour
        // switch, as "nix" is in the table below.
        for (const char* name : {"noise.voc", "narration.voc", "drum.sam", "N2"}) write_file_bytes(name, {1});
        std::filesystem::create_directories("nsounds/inner");
        write_file_bytes("nsounds/inner/take.voc", {1});
    }

    // Builds argc and argv as main would get them, with the program name in front: two arguments
    // give a count of 3 and four pointers, the last one null.
    static ProgramArguments read(const std::vector<std::string>& arguments) {
        std::vector<std::string> texts = {"tonspindel"};
        texts.insert(texts.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        // Pointers are taken only once texts is complete, because a growing vector moves its
        // strings and would leave earlier pointers dangling.
        for (std::string& text : texts) argv.push_back(text.data());
        argv.push_back(nullptr);
        return read_arguments(static_cast<int>(texts.size()), argv.data());
    }
};

}  // namespace

// The switch is an n or N at the start of the first argument that is not a --scratch option, after
// at most one slash: "/Nix" sets it, "//n" does not.
TEST_F(ArgumentsTest, TheRuleOfTheCommandLine) {
    using enum ProgramRequest;
    struct Case {
        std::vector<std::string> arguments;
        ProgramRequest request;
        int plain;
        std::string file;
        // Empty by default, so a row spells out a missing file or a scratch directory only when it
        // expects one; the loop still checks that the others stay empty.
        std::string missing = "";
        std::string scratch = "";
    };
    // Of several existing files the first one wins, and a missing name is then not reported:
    // "missing.voc" before "noise.voc" yields just the latter. Of several --scratch options the
    // last one wins.
    const std::vector<Case> cases = {
        // The first argument alone gives plain colours.
        {{}, edit, 0, ""},
        {{"/N"}, edit, 1, ""},
        {{"/n"}, edit, 1, ""},
        {{"n"}, edit, 1, ""},
        {{"N"}, edit, 1, ""},
        {{"nix"}, edit, 1, ""},
        {{"/Nix"}, edit, 1, ""},
        {{"-n"}, edit, 0, "", "-n"},
        {{"x"}, edit, 0, "", "x"},
        {{"/"}, edit, 0, ""},
        {{""}, edit, 0, ""},
        {{"x", "n"}, edit, 0, "", "x"},
        {{"//n"}, edit, 0, "", "//n"},
        {{" n"}, edit, 0, "", " n"},
        // An argument that names an existing file is the file, wherever it
        // stands, and is no colour choice.
        {{"noise.voc"}, edit, 0, "noise.voc"},
        {{"narration.voc"}, edit, 0, "narration.voc"},
        {{"N2"}, edit, 0, "N2"},
        {{"n", "noise.voc"}, edit, 1, "noise.voc"},
        {{"/N", "nsounds/inner/take.voc"}, edit, 1, "nsounds/inner/take.voc"},
        {{"x", "drum.sam"}, edit, 0, "drum.sam"},
        {{"noise.voc", "n"}, edit, 0, "noise.voc"},
        {{"drum.sam", "noise.voc"}, edit, 0, "drum.sam"},
        {{"missing.voc", "noise.voc"}, edit, 0, "noise.voc"},
        // A name with a dot or a slash that is no file is a missing file,
        // even where it begins as the switch does; a directory is neither.
        {{"nothing_here.voc"}, edit, 0, "", "nothing_here.voc"},
        {{"nosuch.voc"}, edit, 0, "", "nosuch.voc"},
        {{"N.VOC"}, edit, 0, "", "N.VOC"},
        {{"nsounds"}, edit, 1, ""},
        {{"nsounds/inner"}, edit, 0, ""},
        {{"/nonexistent/n.voc"}, edit, 0, "", "/nonexistent/n.voc"},
        {{"/tmp/none_such.voc"}, edit, 0, "", "/tmp/none_such.voc"},
        {{"n", "gone.voc"}, edit, 1, "", "gone.voc"},
        {{"n", "nix"}, edit, 1, "", "nix"},
        // The work directory is an option of its own, anywhere.
        {{"--scratch=auto"}, edit, 0, "", "", "auto"},
        {{"--scratch=work", "n"}, edit, 1, "", "", "work"},
        {{"n", "--scratch=/tmp/w", "noise.voc"}, edit, 1, "noise.voc", "", "/tmp/w"},
        {{"--scratch=a", "--scratch=b"}, edit, 0, "", "", "b"},
        {{"--scratch"}, edit, 0, "", "--scratch"},
        // --help and --version win over everything, in the order given.
        {{"--help"}, help, 0, ""},
        {{"--version"}, version, 0, ""},
        {{"noise.voc", "--help"}, help, 0, ""},
        {{"n", "--version"}, version, 0, ""},
        {{"--version", "--help"}, version, 0, ""},
        {{"--help", "--version"}, help, 0, ""},
        {{"-h"}, edit, 0, "", "-h"},
        {{"--helpme"}, edit, 0, "", "--helpme"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments) shown += "[" + argument + "]";
        const ProgramArguments read_back = read(c.arguments);
        EXPECT_EQ(read_back.request, c.request) << shown;
        EXPECT_EQ(read_back.plain_colours, c.plain) << shown;
        EXPECT_EQ(read_back.file, c.file) << shown;
        EXPECT_EQ(read_back.missing_file, c.missing) << shown;
        EXPECT_EQ(read_back.scratch, c.scratch) << shown;
    }
}

// A conversion needs exactly two names and takes at most one --rate, which may stand before or
// after them. The names are taken as they come: a.wav is not created in the set-up, and "n" is a
// name here, not the colour switch.
TEST_F(ArgumentsTest, ConvertTakesTwoNamesAndARate) {
    struct Case {
        std::vector<std::string> arguments;
        std::string in;
        std::string out;
        int32_t rate_hz;
        bool refused;
    };
    // Rates from 4000 to 44100 pass, while their neighbours 3999 and 44101 are refused; without
    // --rate the field is 0. A repeated --rate is refused even with the same value.
    const std::vector<Case> cases = {
        {{"--convert", "a.wav", "b.voc"}, "a.wav", "b.voc", 0, false},
        {{"--convert", "a.wav", "b.voc", "--rate", "22050"}, "a.wav", "b.voc", 22050, false},
        {{"--rate", "4000", "a.wav", "--convert", "b.sam"}, "a.wav", "b.sam", 4000, false},
        {{"--convert", "a.wav", "b.voc", "--rate", "44100"}, "a.wav", "b.voc", 44100, false},
        {{"--convert", "n", "noise.voc"}, "n", "noise.voc", 0, false},
        {{"--convert", "a.wav"}, "", "", 0, true},
        {{"--convert", "a.wav", "b.voc", "c.voc"}, "", "", 0, true},
        {{"--convert", "a.wav", "b.voc", "--rate"}, "", "", 0, true},
        {{"--convert", "a.wav", "b.voc", "--rate", "3999"}, "", "", 0, true},
        {{"--convert", "a.wav", "b.voc", "--rate", "44101"}, "", "", 0, true},
        {{"--convert", "a.wav", "b.voc", "--rate", "11k"}, "", "", 0, true},
        {{"--convert", "a.wav", "b.voc", "--rate", "8000", "--rate", "8000"}, "", "", 0, true},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments) shown += "[" + argument + "]";
        const ProgramArguments read_back = read(c.arguments);
        EXPECT_EQ(read_back.request, ProgramRequest::convert) << shown;
        EXPECT_EQ(read_back.convert_problem.empty(), !c.refused) << shown;
        // Beyond the request, a refused conversion is held only to a non-empty convert_problem, so
        // its other fields are not compared.
        if (c.refused) continue;
        EXPECT_EQ(read_back.convert_in, c.in) << shown;
        EXPECT_EQ(read_back.convert_out, c.out) << shown;
        EXPECT_EQ(read_back.convert_rate_hz, c.rate_hz) << shown;
    }
    EXPECT_EQ(read({"--convert", "a.wav", "b.voc", "--help"}).request, ProgramRequest::help);
}

TEST(ArgumentTexts, UsageAndVersionSayWhatTheProgramTakes) {
    // rfind with position 0 can match only at the very start, so this pins the first line of the
    // text.
    EXPECT_EQ(usage_text().rfind("Usage: tonspindel [--scratch=DIR|--scratch=auto] [n|N|/n|/N] [FILE]\n", 0), 0u);
    for (const char* part : {"--help", "--version", "FILE", ".sam", "tonspindel(1)", "--scratch=DIR",
                             "$XDG_CACHE_HOME/tonspindel/1", "PUFF_nnn.VOC", "Space", "Escape", "Ctrl+S",
                             "Ctrl+O", "Ctrl+Q", "Ctrl+Z", "Ctrl+Y", "--convert IN OUT [--rate HZ]", ".wav"}) {
        EXPECT_NE(usage_text().find(part), std::string::npos) << part;
    }
    EXPECT_EQ(version_text(), std::string("tonspindel ") + TONSPINDEL_TEST_VERSION + "\n");
}
