/*
 * Runs the font table generator as a separate program and checks it by its exit code, its error
 * text and the C++ table it writes. Each test puts a made-up PSF1 font into the working directory,
 * runs the generator on it with errors sent to err.txt, and reads the files back. Every row of a
 * made-up glyph holds the glyph's own number, so a table line shows which glyph was picked.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/scratch_dir.h"

namespace {

std::string generator() { return (std::filesystem::path(TONSPINDEL_BINARY).parent_path() / "font_table_gen").string(); }

// A PSF1 font of 256 glyphs: glyph b is eight rows of byte b and shows the
// code page 437 character of b, except those left out.
std::vector<uint8_t> psf1_font(const std::vector<int>& left_out) {
    // The PSF1 header: two magic bytes, a mode whose bit 0x02 announces a Unicode table after the
    // glyphs, and the rows per glyph.
    std::vector<uint8_t> font = {0x36, 0x04, 0x02, 8};
    for (int b = 0; b < 256; ++b) font.insert(font.end(), 8, static_cast<uint8_t>(b));
    for (int b = 0; b < 256; ++b) {
        bool skip = false;
        for (const int out : left_out) skip = skip || out == b;
        if (!skip) {
            const auto c = static_cast<uint16_t>(cp437_to_unicode(static_cast<uint8_t>(b)));
            font.push_back(static_cast<uint8_t>(c & 0xFF));
            font.push_back(static_cast<uint8_t>(c >> 8));
        }
        // 0xFFFF closes a glyph's list of characters. A left-out glyph still needs it, or the
        // later lists would belong to the wrong glyphs.
        font.push_back(0xFF);
        font.push_back(0xFF);
    }
    return font;
}

std::string text_of(const std::string& path) {
    const std::vector<uint8_t> bytes = read_file_bytes(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

class FontTableGen : public ScratchDirTest {};

TEST_F(FontTableGen, PicksEveryGlyphThroughTheUnicodeTable) {
    write_file_bytes("font.psf", psf1_font({}));
    ASSERT_EQ(run_command(generator() + " font.psf table.cpp 2>err.txt"), 0) << text_of("err.txt");
    const std::string table = text_of("table.cpp");
    EXPECT_NE(table.find("const uint8_t font_glyphs[256][8]"), std::string::npos);
    EXPECT_NE(table.find("{0x84, 0x84, 0x84, 0x84, 0x84, 0x84, 0x84, 0x84},  // 132"), std::string::npos);
    EXPECT_NE(table.find("{0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18},  // 24"), std::string::npos);
}

TEST_F(FontTableGen, AMissingCharacterTheProgramDrawsFailsTheBuild) {
    struct Case {
        int byte;
        const char* named;
    };
    for (const Case c : {Case{0x84, "U+00E4"}, Case{25, "U+2193"}, Case{'A', "U+0041"}}) {
        SCOPED_TRACE(c.named);
        write_file_bytes("font.psf", psf1_font({c.byte}));
        EXPECT_EQ(run_command(generator() + " font.psf table.cpp 2>err.txt"), 1);
        EXPECT_NE(text_of("err.txt").find(c.named), std::string::npos) << text_of("err.txt");
        // The passing run below must stay last: it creates table.cpp, which would break this
        // check.
        EXPECT_FALSE(file_exists("table.cpp"));
    }
    // A character the program never draws may be missing: it stays blank.
    write_file_bytes("font.psf", psf1_font({0xEC}));
    ASSERT_EQ(run_command(generator() + " font.psf table.cpp 2>err.txt"), 0) << text_of("err.txt");
    // Glyph 236 is in the font with rows of 0xEC, so blank rows prove that the Unicode table
    // decides, not the position.
    EXPECT_NE(text_of("table.cpp").find("{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // 236"), std::string::npos);
}

TEST_F(FontTableGen, ReadsTheCompressedConsoleFontAndRejectsOtherFiles) {
    write_file_bytes("font.psf", psf1_font({}));
    // gzip replaces font.psf with font.psf.gz, so the run below has only the compressed file to
    // read.
    ASSERT_EQ(run_command("gzip -9 font.psf"), 0);
    EXPECT_EQ(run_command(generator() + " font.psf.gz table.cpp 2>err.txt"), 0) << text_of("err.txt");

    write_file_bytes("not-a-font", {'h', 'e', 'l', 'l', 'o'});
    EXPECT_EQ(run_command(generator() + " not-a-font table2.cpp 2>err.txt"), 1);
    EXPECT_NE(text_of("err.txt").find("not a PSF1 console font"), std::string::npos);
    EXPECT_EQ(run_command(generator() + " missing.psf table2.cpp 2>err.txt"), 1);
    EXPECT_NE(text_of("err.txt").find("cannot read the console font missing.psf"), std::string::npos);
}
