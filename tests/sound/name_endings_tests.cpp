/*
 * Checks that has_ending compares the last characters of a name without regard to case, the dot
 * included.
 */
#include "sound/name_endings.h"

#include <gtest/gtest.h>

TEST(HasEnding, MatchesLettersInEitherCase) {
    EXPECT_TRUE(has_ending("drum.sam", ".sam"));
    EXPECT_TRUE(has_ending("DRUM.SAM", ".sam"));
    EXPECT_TRUE(has_ending("/home/x/Drum.Sam", ".sam"));
    EXPECT_FALSE(has_ending("drum.sam.voc", ".sam"));
    EXPECT_FALSE(has_ending("sam", ".sam"));
    EXPECT_FALSE(has_ending("drumsam", ".sam"));
}
