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

TEST(ClippedNames, NamesThatShowAlikeShowFromWhereTheyDiffer) {
    struct Case {
        std::vector<std::string> names;
        std::size_t glyphs;
        std::vector<std::string> shown;  // UTF-8, as the glyphs read
    };
    const std::vector<Case> cases = {
        {{"interview_anna_take1.voc", "interview_bob_take1.voc", "interview_carl_take1.voc"},
         12,
         {"in~anna~.voc", "in~bob_~.voc", "in~carl~.voc"}},
        // Only the names that showed alike change.
        {{"interview_anna_take1.voc", "interview_anna_take2.voc", "interview_bob_take1.voc", "short.voc"},
         12,
         {"in~anna~.voc", "inter~e2.voc", "in~bob_~.voc", "short.voc"}},
        // Names that differ in two places keep a glyph before the ending.
        {{"interview_anna_take1.voc", "interview_anna_take2.voc", "interview_bob_take1.voc",
          "interview_bob_take2.voc"},
         12,
         {"in~ann~1.voc", "in~ann~2.voc", "in~bob~1.voc", "in~bob~2.voc"}},
        // Alike again at the first difference: shown from further on.
        {{"interview_anna_a_take1.voc", "interview_anna_b_take1.voc", "interview_bob_take1.voc"},
         12,
         {"in~na_a~.voc", "in~na_b~.voc", "in~b_ta~.voc"}},
        // A difference close to the ending needs one marker.
        {{"session_one_take_a12.voc", "session_one_take_b12.voc"}, 12, {"se~e_a1~.voc", "se~e_b1~.voc"}},
        // Directories, without an ending.
        {{"interview_anna_take", "interview_bob_take"}, 11, {"in~anna_ta~", "in~bob_tak~"}},
        // A name that fits stays as it is, a long one beside it moves.
        {{"abcde~mn.voc", "abcdefghijklmn.voc"}, 12, {"abcde~mn.voc", "ab~fghi~.voc"}},
        // Apart already: every name as clipped_name shows it.
        {{"recording_2024_01.voc", "recording_2024_02.voc", "a.voc"}, 12, {"recor~01.voc", "recor~02.voc", "a.voc"}},
        // Names that differ only in glyphs the code page lacks cannot show apart.
        {{"nagranie_dlugie_Ł.voc", "nagranie_dlugie_Ż.voc"}, 12, {"nagra~_?.voc", "nagra~_?.voc"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> expected;
        for (const std::string& text : c.shown) expected.push_back(cp437(text));
        const std::vector<std::string> shown = clipped_names(c.names, c.glyphs);
        EXPECT_EQ(shown, expected) << c.names[0];
        for (const std::string& text : shown) EXPECT_LE(text.size(), c.glyphs) << text;
    }
}

// A full list of names alike but for a word and a number somewhere in the
// middle, as a recording session names its takes.
TEST(ClippedNames, AFullListOfTakesShowsApart) {
    const std::vector<std::string> speakers = {"anna", "bob", "carl", "annabel", "bo", "carla"};
    std::vector<std::string> names;
    for (const std::string& speaker : speakers) {
        for (int take = 1; take <= 34; ++take) {
            names.push_back("interview_" + speaker + "_take" + std::to_string(take) + ".voc");
        }
    }
    for (const std::size_t glyphs : {std::size_t{11}, std::size_t{12}}) {
        const std::vector<std::string> shown = clipped_names(names, glyphs);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_LE(shown[i].size(), glyphs) << names[i];
            for (std::size_t j = 0; j < i; ++j) EXPECT_NE(shown[i], shown[j]) << names[i] << " and " << names[j];
        }
    }
}

TEST(ClippedFromLeft, KeepsTheEndAfterThreeDots) {
    EXPECT_EQ(clipped_from_left("interview_anna_take1.voc", 30), "interview_anna_take1.voc");
    EXPECT_EQ(clipped_from_left("interview_anna_take1.voc", 12), "...take1.voc");
    EXPECT_EQ(clipped_from_left("hörbar.voc", 8), cp437("...r.voc"));
    EXPECT_EQ(clipped_from_left("abcdef", 2), "ef");
}

TEST(ClippedPath, StartsAtADirectoryWhereOneIsKept) {
    struct Case {
        std::string path;
        std::size_t glyphs;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"/", 35, "/"},
        {"/home/anna/music/takes", 22, "/home/anna/music/takes"},
        {"/home/anna/music/takes", 21, ".../anna/music/takes"},
        {"/home/anna/music/takes", 16, ".../music/takes"},
        {"/home/anna/music/takes", 15, ".../music/takes"},
        {"/home/anna/music/takes", 14, ".../takes"},
        {"/home/anna/a_very_long_directory_name", 20, "...ng_directory_name"},
        {"/home/anna/Łódź", 12, cp437(".../?ód?")},
    };
    for (const Case& c : cases) EXPECT_EQ(clipped_path(c.path, c.glyphs), c.shown) << c.path << " in " << c.glyphs;
}

