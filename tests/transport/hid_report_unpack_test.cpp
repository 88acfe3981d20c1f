// Usage unpacking on parsed caps: button usages, values and their scaling, and the statuses the
// Windows HID parser gives for reports that do not fit.

#include "transport/HidDevice.h"
#include "transport/HidReportDescriptor.h"

#include <gtest/gtest.h>

#include <vector>

namespace t47 {
namespace {

// Usage page and usage numbers as the descriptor below uses them.
constexpr uint16_t kButtonPage = 0x09;
constexpr uint16_t kDesktopPage = 0x01;
constexpr uint16_t kKeyboardPage = 0x07;
constexpr uint16_t kConsumerPage = 0x0C;
constexpr uint16_t kUsageX = 0x30;
constexpr uint16_t kUsageY = 0x31;
constexpr uint16_t kUsageZ = 0x32;
constexpr uint16_t kUsageRx = 0x33;

// Report 1 (6 bytes): buttons 1..3 declared over 8 bits, buttons 4..5, padding, X (-127..127),
// Y (0..255 as 0..1000), Z (1..15 with a null state), Rx (logical maximum 0xFF read as -1).
// Report 2 (4 bytes): a keyboard array of three keys, usages 0..0x65.
// clang-format off
const std::vector<uint8_t> kDescriptor = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x01,
    0x05, 0x09, 0x19, 0x01, 0x29, 0x03, 0x15, 0x00, 0x25, 0x01,
    0x75, 0x01, 0x95, 0x08, 0x81, 0x02,                               // buttons 1..3, 8 bits
    0x19, 0x04, 0x29, 0x05, 0x95, 0x02, 0x81, 0x02,                   // buttons 4..5
    0x95, 0x06, 0x81, 0x03,                                           // padding
    0x05, 0x01, 0x09, 0x30, 0x15, 0x81, 0x25, 0x7F, 0x75, 0x08,
    0x95, 0x01, 0x81, 0x06,                                           // X
    0x09, 0x31, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x35, 0x00, 0x46, 0xE8,
    0x03, 0x81, 0x02,                                                 // Y
    0x09, 0x32, 0x15, 0x01, 0x25, 0x0F, 0x45, 0x00, 0x75, 0x04,
    0x81, 0x42,                                                       // Z, null state
    0x09, 0x33, 0x15, 0x00, 0x25, 0xFF, 0x81, 0x02,                   // Rx
    0x85, 0x02, 0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x15, 0x00,
    0x25, 0x65, 0x75, 0x08, 0x95, 0x03, 0x81, 0x00,                   // keyboard array
    0xC0};
// clang-format on

class HidReportUnpackTest : public ::testing::Test
{
  protected:
    // An ASSERT in SetUp ends the test before its body. caps_ is a copy of the first collection.
    void SetUp() override
    {
        const HidDescriptorParse parse = ParseHidReportDescriptor(kDescriptor);
        ASSERT_TRUE(parse.ok) << parse.error;
        caps_ = parse.collections.at(0);
        // The ID byte, two bytes of buttons and padding, X, Y, and one byte holding Z and Rx,
        // which stays 4 bits wide: 6 bytes in all.
        ASSERT_EQ(caps_.ReportByteLength(HidReportType::Input), 6);
    }

    // The room value bounds how many usages may be written to usages_, and defaults to 16.
    uint32_t Usages(uint16_t page, const std::vector<uint8_t>& report, size_t room = 16)
    {
        return HidGetUsages(caps_, HidReportType::Input, page, 0, report, usages_, room);
    }
    // Value and Scaled look up usages on the Generic Desktop page only.
    uint32_t Value(uint16_t usage, const std::vector<uint8_t>& report, uint32_t& value)
    {
        return HidGetUsageValue(caps_, HidReportType::Input, kDesktopPage, 0, usage, report, value);
    }
    uint32_t Scaled(uint16_t usage, const std::vector<uint8_t>& report, int32_t& value)
    {
        return HidGetScaledUsageValue(caps_, HidReportType::Input, kDesktopPage, 0, usage, report, value);
    }

    HidCollectionCaps caps_;
    // Output buffer, refilled by each Usages call.
    std::vector<uint16_t> usages_;
};

TEST_F(HidReportUnpackTest, ButtonsReportOnlyFieldsThatHaveAUsage)
{
    // Bits 1 and 3..7 of the first item (only bits 0..2 have usages), both of the second.
    EXPECT_EQ(Usages(kButtonPage, {0x01, 0xFA, 0x03, 0, 0, 0}), kHidStatusSuccess);
    EXPECT_EQ(usages_, (std::vector<uint16_t>{2, 4, 5}));

    // With room for 2, the call fails but keeps the first two usages found.
    EXPECT_EQ(Usages(kButtonPage, {0x01, 0xFA, 0x03, 0, 0, 0}, 2), kHidStatusBufferTooSmall);
    EXPECT_EQ(usages_, (std::vector<uint16_t>{2, 4}));

    EXPECT_EQ(Usages(kButtonPage, {0x01, 0, 0, 0, 0, 0}), kHidStatusSuccess);
    EXPECT_TRUE(usages_.empty());
}

TEST_F(HidReportUnpackTest, ArrayValuesSelectUsagesAndIgnoreEmptyOrForeignValues)
{
    // 0 is the array's "no key", 0x66 lies outside its logical range.
    EXPECT_EQ(Usages(kKeyboardPage, {0x02, 0x04, 0x00, 0x66, 0, 0}), kHidStatusSuccess);
    EXPECT_EQ(usages_, std::vector<uint16_t>{0x04});
    // The keyboard array has three fields, so at most three keys.
    EXPECT_EQ(HidMaxUsageListLength(caps_, HidReportType::Input, kKeyboardPage), 3u);
    // 8 button fields plus 2; page 0 counts every page, so 10 + 3 keys gives 13.
    EXPECT_EQ(HidMaxUsageListLength(caps_, HidReportType::Input, kButtonPage), 10u);
    EXPECT_EQ(HidMaxUsageListLength(caps_, HidReportType::Input, 0), 13u);
}

TEST_F(HidReportUnpackTest, ValuesAreSignExtendedAndScaledToTheirPhysicalRange)
{
    // Byte 3 is X, byte 4 is Y, and byte 5 holds Z in its low nibble (5) with Rx in its high
    // nibble.
    const std::vector<uint8_t> report = {0x01, 0, 0, 0x81, 200, 0x05 | 0x30};
    uint32_t raw = 0;
    int32_t scaled = 0;
    EXPECT_EQ(Value(kUsageX, report, raw), kHidStatusSuccess);
    // The raw value is the unsigned 8-bit field; only Scaled sign-extends 0x81 to -127.
    EXPECT_EQ(raw, 0x81u);
    EXPECT_EQ(Scaled(kUsageX, report, scaled), kHidStatusSuccess);
    EXPECT_EQ(scaled, -127);

    EXPECT_EQ(Scaled(kUsageY, report, scaled), kHidStatusSuccess);
    EXPECT_EQ(scaled, 784); // 200 * 1000 / 255, rounded

    EXPECT_EQ(Value(kUsageZ, report, raw), kHidStatusSuccess);
    EXPECT_EQ(raw, 5u);
    // Z inherits physical minimum 0 from Y and sets maximum 0.
    EXPECT_EQ(Scaled(kUsageZ, report, scaled), kHidStatusSuccess);
    EXPECT_EQ(scaled, 5) << "no physical range: the logical value itself";
}

TEST_F(HidReportUnpackTest, ScaledValuesOutsideTheirRangesGiveTheWindowsStatuses)
{
    int32_t scaled = 7;
    // X byte 0x80 is -128; byte 5 makes both Z and Rx 0.
    const std::vector<uint8_t> report = {0x01, 0, 0, 0x80, 0, 0x00};
    EXPECT_EQ(Scaled(kUsageX, report, scaled), kHidStatusValueOutOfRange) << "-128 below -127";
    // A failed call resets the output from 7 to 0.
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(Scaled(kUsageZ, report, scaled), kHidStatusNull) << "0 below 1, a null state";
    EXPECT_EQ(Scaled(kUsageRx, report, scaled), kHidStatusBadLogPhyValues) << "logical 0..-1";
    uint32_t raw = 0;
    EXPECT_EQ(Value(kUsageRx, report, raw), kHidStatusSuccess) << "the raw value is still there";
}

TEST_F(HidReportUnpackTest, ReportsThatDoNotFitAreRefused)
{
    uint32_t raw = 0;
    // Report 2 carries no buttons of that page and no X; report 1 no keys.
    const std::vector<uint8_t> keys = {0x02, 0x04, 0, 0, 0, 0};
    EXPECT_EQ(Usages(kButtonPage, keys), kHidStatusIncompatibleReportId);
    EXPECT_EQ(Value(kUsageX, keys, raw), kHidStatusIncompatibleReportId);
    EXPECT_EQ(Usages(kKeyboardPage, {0x01, 0, 0, 0, 0, 0}), kHidStatusIncompatibleReportId);
    EXPECT_EQ(Usages(kConsumerPage, keys), kHidStatusUsageNotFound);
    EXPECT_EQ(Value(0x38, keys, raw), kHidStatusUsageNotFound);
    // Five bytes, one short of the 6-byte input length.
    EXPECT_EQ(Usages(kButtonPage, {0x01, 0xFF, 0xFF, 0, 0}), kHidStatusInvalidReportLength);
    EXPECT_EQ(Value(kUsageX, {}, raw), kHidStatusInvalidReportLength);
    EXPECT_EQ(HidGetUsages(caps_, HidReportType::Output, kButtonPage, 0, keys, usages_, 16),
              kHidStatusInvalidReportLength)
        << "this collection has no output report";
    // 3 lies outside input, output and feature.
    EXPECT_EQ(HidGetUsages(caps_, static_cast<HidReportType>(3), kButtonPage, 0, keys, usages_, 16),
              kHidStatusInvalidReportType);
}

TEST_F(HidReportUnpackTest, DataItemsKeepTheirOwnUsagesZeroTerminated)
{
    // 10 button fields, as counted above.
    const size_t room = HidMaxUsageListLength(caps_, HidReportType::Input, kButtonPage);
    std::vector<HidDataItem> items(3);
    for (HidDataItem& item : items) {
        item.reportId = 1;
        item.usagePage = kButtonPage;
        item.isButton = true;
        item.maxUsageListLength = static_cast<uint32_t>(room);
        // 0xEEEE marks entries the unpacking does not write.
        item.usages.assign(room, 0xEEEE);
    }
    items[0].usageMin = 1;
    items[0].usageMax = 3;
    items[1].usageMin = 4;
    items[1].usageMax = 5;
    items[2].isButton = false;
    items[2].usagePage = kDesktopPage;
    items[2].usage = kUsageX;

    // Byte 1 0x03 sets buttons 1 and 2, byte 2 0x02 sets button 5, and byte 3 0xFF is X.
    const std::vector<uint8_t> report = {0x01, 0x03, 0x02, 0xFF, 0, 0};
    ASSERT_TRUE(HidDevice::UnpackReport(report.data(), report.size(), HidReportType::Input, items, caps_));
    // Each item gets only the usages in its own range, followed by a terminating 0.
    EXPECT_EQ((std::vector<uint16_t>(items[0].usages.begin(), items[0].usages.begin() + 3)),
              (std::vector<uint16_t>{1, 2, 0}));
    EXPECT_EQ((std::vector<uint16_t>(items[1].usages.begin(), items[1].usages.begin() + 2)),
              (std::vector<uint16_t>{5, 0}));
    EXPECT_EQ(items[2].value, 0xFFu);
    // 0xFF sign-extends to -1 from the 8-bit field.
    EXPECT_EQ(items[2].scaledValue, -1);
    for (const HidDataItem& item : items) {
        EXPECT_TRUE(item.isDataSet);
        EXPECT_EQ(item.status, kHidStatusSuccess);
    }
}

} // namespace
} // namespace t47
