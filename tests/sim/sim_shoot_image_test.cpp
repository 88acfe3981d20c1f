// The mouse firmware's reading of a shoot image, against bytes laid out by hand from the image
// format: header, offsets, records of 4-byte events; and what it refuses.

#include "sim/SimShootImage.h"

#include <gtest/gtest.h>

namespace t47::sim {
namespace {

using Bytes = std::vector<uint8_t>;

/// Two weapons: the first a press of the left button after 10 ms and a move of 12 released
/// at once, the second without events. 16 + 2 × 2 + (4 + 2 × 4) + 4 = 36 bytes.
Bytes TwoWeapons()
{
    // clang-format off
    return {0xAA, 0x55, 36, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // header
            20,   0,    32, 0,                                     // record offsets
            2,    0,    0,  0, 10, 0, 0x81, 1, 0, 0, 0x04, 12,     // weapon 0
            0,    0,    0,  0};                                    // weapon 1
    // clang-format on
}

TEST(SimShootImage, ReadsTheWeaponsAndTheirEvents)
{
    const auto image = ReadShootImage(TwoWeapons());
    ASSERT_TRUE(image);
    ASSERT_EQ(image->size(), 2u);
    EXPECT_EQ((*image)[0], (std::vector<ShootEvent>{{10, 1, true, 1}, {0, 4, false, 12}}));
    EXPECT_TRUE((*image)[1].empty());

    Bytes padded = TwoWeapons();
    padded.resize(8192, 0); // the memory beyond the image is not read
    EXPECT_EQ(ReadShootImage(padded), image);
}

TEST(SimShootImage, RefusesWhatIsNoImage)
{
    const struct
    {
        const char* what;
        size_t at;
        uint8_t value;
    } cases[] = {
        {"magic", 0, 0x55},
        {"length beyond the bytes", 2, 200},
        {"offset beyond the length", 18, 40},
        {"event count past the length", 20, 4},
        {"offsets table past the length", 4, 20},
    };
    for (const auto& c : cases) {
        Bytes bytes = TwoWeapons();
        bytes[c.at] = c.value;
        EXPECT_FALSE(ReadShootImage(bytes)) << c.what;
    }
    EXPECT_FALSE(ReadShootImage(Bytes(8192, 0))) << "nothing written yet";
    EXPECT_FALSE(ReadShootImage({})) << "empty";
}

} // namespace
} // namespace t47::sim
