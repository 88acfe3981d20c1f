// Keys that play macros when a macro leaves the list.

#include "profiles/MacroAssignments.h"

#include <gtest/gtest.h>

namespace t47 {
namespace {

KeyAssignmentEntry Entry(std::uint16_t key, std::uint8_t type, std::uint8_t high, std::uint8_t low)
{
    return {{key, type, high, low}, {key, 0x20, 0, static_cast<std::uint8_t>(0x04 + key)}};
}

TEST(MacroAssignments, DeletingTheSecondOfFourMacrosResetsItsKeyAndMovesTheThirdsDown)
{
    // Positions 0–3; the user deletes the second macro (position 1) while keys play 1 and 2.
    std::vector<KeyAssignmentEntry> keys{Entry(0, kMacroPlayType, 1, 2), Entry(1, kMacroRepeatType, 2, 5),
                                         Entry(2, kMacroPlayType, 0, 0), Entry(3, 0x20, 1, 0x1E)};
    ASSERT_TRUE(AnyKeyPlaysMacro(keys, 1));
    ASSERT_TRUE(ForgetDeletedMacro(keys, 1));
    EXPECT_EQ(keys[0].current, keys[0].defaults);          // back to its default
    EXPECT_EQ(keys[1].current, (KeyAssignment{1, kMacroRepeatType, 1, 5})); // now plays position 1
    EXPECT_EQ(keys[2].current, (KeyAssignment{2, kMacroPlayType, 0, 0}));   // earlier macro untouched
    EXPECT_EQ(keys[3].current, (KeyAssignment{3, 0x20, 1, 0x1E}));          // not a macro: high is a modifier
    EXPECT_FALSE(AnyKeyPlaysMacro(keys, 2));
    EXPECT_FALSE(ForgetDeletedMacro(keys, 3));
    EXPECT_FALSE(ForgetDeletedMacro(keys, -1));
}

} // namespace
} // namespace t47
