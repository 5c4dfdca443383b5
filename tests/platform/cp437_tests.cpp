/*
 * Converts chosen texts between UTF-8 and code page 437 in both directions, then checks the byte
 * table over its whole range.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/cp437.h"

TEST(Cp437, TurnsTheProgramsTextsIntoCodePageBytes) {
    struct Case {
        const char* utf8;
        std::string bytes;
    };
    // A literal is split where a hex digit follows an escape, since the c of ckw would otherwise
    // be read as part of the number.
    const std::vector<Case> cases = {
        {"Glätten", "Gl\x84tten"},
        {"Rückwärts", "R\x81" "ckw\x84rts"},
        {"ÄÖÜß", "\x8E\x99\x9A\xE1"},
        {"↑↓→←", "\x18\x19\x1A\x1B"},
        {"Datenlänge    ↑", "Datenl\x84nge    \x18"},
        {"%08ld Byte\n", "%08ld Byte\n"},
        {"½°±", "\xAB\xF8\xF1"},
        // Characters the code page lacks, and broken UTF-8.
        {"−€", "??"},
        {"a\xC3", "a?"},
        {"\xFF" "b", "?b"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(cp437(c.utf8), c.bytes) << c.utf8;
}

TEST(Cp437, ConsoleTextComesBackAsUtf8) {
    EXPECT_EQ(utf8_from_cp437("Pr\x81" "fen Sie die Soundkarte!\n"), "Prüfen Sie die Soundkarte!\n");
    EXPECT_EQ(utf8_from_cp437("\xE1\x8E\xFE"), "ßÄ■");
}

TEST(Cp437, EveryByteShowsItsOwnCharacterAndRoundTrips) {
    EXPECT_EQ(cp437_to_unicode(24), U'↑');
    EXPECT_EQ(cp437_to_unicode(25), U'↓');
    EXPECT_EQ(cp437_to_unicode(26), U'→');
    EXPECT_EQ(cp437_to_unicode(27), U'←');
    EXPECT_EQ(cp437_to_unicode(1), U'☺');
    EXPECT_EQ(cp437_to_unicode('A'), U'A');
    EXPECT_EQ(cp437_to_unicode(0x7F), U'⌂');
    EXPECT_EQ(cp437_to_unicode(0xFF), U'\u00A0');
    std::set<char32_t> seen;
    for (int b = 0; b < 256; ++b) seen.insert(cp437_to_unicode(static_cast<uint8_t>(b)));
    // 256 different characters mean that no two bytes share one, so no byte falls back to a common
    // substitute.
    EXPECT_EQ(seen.size(), 256u);

    // Starts at 0x80 because low bytes can act as controls in text: a newline stays a newline
    // there.
    for (int b = 0x80; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(cp437(utf8_from_cp437(byte)), byte) << b;
    }
}
