// Control-name splitting, blank texts and letter-case-blind comparison.
#include "profiles/TextHelpers.h"

#include <gtest/gtest.h>

namespace t47 {
namespace {

// Each case gives the expected prefix and index. The prefix runs through the last underscore and
// is kept even when the tail does not parse. The tail must be all digits, so an empty tail, a
// letter, a minus sign or a number too large for int gives -1. With no underscore the whole name
// is the tail: "42" gives 42 and "logo" gives -1.
TEST(SplitNameIndex, SplitsAtTheLastUnderscore)
{
    struct Case
    {
        const char* name;
        const char* prefix;
        int index;
    };
    const Case cases[] = {
        {"key_12", "key_", 12}, {"light_0_7", "light_0_", 7},
        {"KEY_3", "KEY_", 3},   {"logo", "", -1},
        {"42", "", 42},         {"key_", "key_", -1},
        {"key_x1", "key_", -1}, {"key_1x", "key_", -1},
        {"key_-1", "key_", -1}, {"key_99999999999", "key_", -1},
    };
    // The name is streamed into each failure so a broken case identifies itself.
    for (const auto& c : cases) {
        const NameIndex split = SplitNameIndex(c.name);
        EXPECT_EQ(split.prefix, c.prefix) << c.name;
        EXPECT_EQ(split.index, c.index) << c.name;
    }
}

// Empty text and text of only white space are blank, including a multi-byte space; a single
// non-space multi-byte character is not.
TEST(IsBlank, OnlyWhiteSpaceIsBlank)
{
    EXPECT_TRUE(IsBlank(""));
    EXPECT_TRUE(IsBlank(" \t\r\n"));
    EXPECT_TRUE(IsBlank("\xE3\x80\x80 ")) << "ideographic space";
    EXPECT_FALSE(IsBlank(" a "));
    EXPECT_FALSE(IsBlank("\xE9\x85\x8D"));
}

// Case folding reaches beyond ASCII to two-byte letters, but nothing is trimmed, so a trailing
// space alone makes two strings differ.
TEST(EqualsIgnoreCase, FoldsLettersOfCommonScripts)
{
    EXPECT_TRUE(EqualsIgnoreCase("Profile1", "PROFILE1"));
    EXPECT_TRUE(EqualsIgnoreCase("\xC3\x9C"
                                 "ber",
                                 "\xC3\xBC"
                                 "BER"))
        << "Ü / ü";
    EXPECT_TRUE(EqualsIgnoreCase("\xD0\x9F\xD0\xA0", "\xD0\xBF\xD1\x80")) << "ПР / пр";
    EXPECT_FALSE(EqualsIgnoreCase("profile1", "profile1 "));
    EXPECT_FALSE(EqualsIgnoreCase("profile1", "profile2"));
    EXPECT_FALSE(EqualsIgnoreCase("\xC3", "\xC3\xBC")) << "a cut sequence matches nothing longer";
}

} // namespace
} // namespace t47
