// Linux key codes to the scan codes the key tables are keyed by.

#include "profiles/KeyCatalogue.h"
#include "hook/Set1ScanCodes.h"

#include <gtest/gtest.h>

#include <set>

namespace t47::hook {
namespace {

TEST(Set1ScanCodes, KeysThatPartWaysBetweenTheLayouts)
{
    struct Case
    {
        unsigned evdev;
        Set1Code code;
    };
    for (const Case& c : {Case{30, {0x1E, false}}, Case{1, {0x01, false}}, Case{97, {0x1D, true}},
                          Case{69, {0x45, true}}, Case{119, {0x45, false}}, Case{99, {0x37, true}},
                          Case{96, {0x1C, true}}, Case{125, {0x5B, true}}, Case{87, {0x57, false}},
                          // the keypad comma (K107) under both names Linux gives it
                          Case{121, {0x7E, false}}, Case{95, {0x7E, false}}})
        EXPECT_EQ(EvdevToSet1(c.evdev), c.code) << c.evdev;
    EXPECT_EQ(XKeycodeToSet1(38), (Set1Code{0x1E, false})); // A on the evdev keymap
    EXPECT_FALSE(EvdevToSet1(0));
    EXPECT_FALSE(XKeycodeToSet1(3));
    EXPECT_FALSE(EvdevToSet1(240));
}

TEST(Set1ScanCodes, EveryRowOfTheKeyTableCanBeCaptured)
{
    std::set<uint16_t> reachable;
    for (unsigned evdev = 0; evdev < 256; ++evdev)
        if (const auto code = EvdevToSet1(evdev))
            reachable.insert(static_cast<uint16_t>((code->extended ? 0x100 : 0) | code->code));
    for (size_t row = 0; row < assign::kScanCodes.size(); ++row)
        EXPECT_TRUE(reachable.count(assign::kScanCodes[row])) << "row " << row;
}

} // namespace
} // namespace t47::hook
