#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "ui/file_names.h"

TEST(ClippedName, KeepsTheStartAMarkerAndTheEndWithTheEnding) {
    struct Case {
        std::string name;
        std::size_t glyphs;
        std::string shown;  // UTF-8, as the glyphs read
    };
    const std::vector<Case> cases = {
        {"a.voc", 12, "a.voc"},
        {"", 12, ""},
        {"exactly12.vo", 12, "exactly12.vo"},
        {"sound_12.voc", 12, "sound_12.voc"},
        {"sound_123.voc", 12, "sound~23.voc"},
        {"recording_2024_01.voc", 12, "recor~01.voc"},
        {"recording_2024_02.voc", 12, "recor~02.voc"},
        {"recording_2024_01.voc", 13, "record~01.voc"},
        {"a_sound_with_a_very_long_name.voc", 12, "a_sou~me.voc"},
        // Without an ending, or with a dot too far from the end to start one.
        {"a_directory_with_a_long_name", 11, "a_direc~ame"},
        {"recording_2024_01", 11, "recordi~_01"},
        {"take.one_of_many_takes", 12, "take.one~kes"},
        {".profile_of_the_room", 12, ".profile~oom"},
        {"take_one_of_many.a", 12, "take_o~any.a"},
        // One glyph a character: umlauts have a glyph, Polish letters do not.
        {"hörbar_aufnahme_01.voc", 12, "hörba~01.voc"},
        {"Łódź_nagranie_01.voc", 12, "?ód?_~01.voc"},
        {"Łódź.voc", 12, "?ód?.voc"},
        {"żółw_żółw_żółw.voc", 12, "?ó?w_~?w.voc"},
    };
    for (const Case& c : cases) {
        const std::string shown = clipped_name(c.name, c.glyphs);
        EXPECT_EQ(shown, cp437(c.shown)) << c.name << " in " << c.glyphs;
        EXPECT_LE(shown.size(), c.glyphs) << c.name;
    }
}

TEST(ClippedName, NamesThatDifferOnlyNearTheEndStayApart) {
    for (std::size_t glyphs = 11; glyphs <= 13; ++glyphs) {
        EXPECT_NE(clipped_name("recording_2024_01.voc", glyphs), clipped_name("recording_2024_02.voc", glyphs));
        EXPECT_NE(clipped_name("interview_part_a", glyphs), clipped_name("interview_part_b", glyphs));
    }
}

TEST(HasEnding, MatchesLettersInEitherCase) {
    EXPECT_TRUE(has_ending("drum.sam", ".sam"));
    EXPECT_TRUE(has_ending("DRUM.SAM", ".sam"));
    EXPECT_TRUE(has_ending("/home/x/Drum.Sam", ".sam"));
    EXPECT_FALSE(has_ending("drum.sam.voc", ".sam"));
    EXPECT_FALSE(has_ending("sam", ".sam"));
    EXPECT_FALSE(has_ending("drumsam", ".sam"));
}
