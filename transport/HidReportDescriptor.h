#pragma once
// Our own HID report-descriptor parser (HID 1.11) and the usage unpacking that works on its result.
// It computes for each top-level collection what the Windows HID parser reports as its caps
// (report byte lengths including the report-ID byte, button and value caps) so that code written
// against those caps behaves the same on every platform.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace t47 {

enum class HidReportType : int { Input = 0, Output = 1, Feature = 2 };
constexpr int kHidReportTypeCount = 3;

/// Status codes with the values of the Windows HID parser, so stored statuses compare the same.
enum HidStatus : uint32_t {
    kHidStatusSuccess = 0x00110000,
    kHidStatusNull = 0x80110001,
    kHidStatusInvalidPreparsedData = 0xC0110001,
    kHidStatusInvalidReportType = 0xC0110002,
    kHidStatusInvalidReportLength = 0xC0110003,
    kHidStatusUsageNotFound = 0xC0110004,
    kHidStatusValueOutOfRange = 0xC0110005,
    kHidStatusBadLogPhyValues = 0xC0110006,
    kHidStatusBufferTooSmall = 0xC0110007,
    kHidStatusIncompatibleReportId = 0xC0110010,
};

/// One button capability (the fields of HIDP_BUTTON_CAPS the program and the tests use).
struct HidButtonCaps {
    uint16_t usagePage = 0;
    uint8_t reportId = 0;
    bool isAlias = false;
    uint16_t bitField = 0;
    uint16_t linkCollection = 0;
    uint16_t linkUsage = 0;
    uint16_t linkUsagePage = 0;
    bool isRange = false;
    bool isStringRange = false;
    bool isDesignatorRange = false;
    bool isAbsolute = false;
    uint16_t reportCount = 0;
    uint16_t bitSize = 0;
    uint16_t bitPosition = 0;  ///< bit offset of the field within the report, report-ID byte included
    uint16_t usageMin = 0;     ///< the single usage when !isRange
    uint16_t usageMax = 0;     ///< equal to usageMin when !isRange
    uint16_t dataIndexMin = 0;
    uint16_t dataIndexMax = 0;
    int32_t logicalMin = 0;
    int32_t logicalMax = 0;
};

/// One value capability (the fields of HIDP_VALUE_CAPS the program and the tests use).
struct HidValueCaps {
    uint16_t usagePage = 0;
    uint8_t reportId = 0;
    bool isAlias = false;
    uint16_t bitField = 0;
    uint16_t linkCollection = 0;
    uint16_t linkUsage = 0;
    uint16_t linkUsagePage = 0;
    bool isRange = false;
    bool isStringRange = false;
    bool isDesignatorRange = false;
    bool isAbsolute = false;
    bool hasNull = false;
    uint16_t bitSize = 0;
    uint16_t reportCount = 0;
    uint16_t bitPosition = 0;  ///< bit offset of the field within the report, report-ID byte included
    uint32_t unitsExp = 0;
    uint32_t units = 0;
    int32_t logicalMin = 0;
    int32_t logicalMax = 0;
    int32_t physicalMin = 0;
    int32_t physicalMax = 0;
    uint16_t usageMin = 0;  ///< the single usage when !isRange
    uint16_t usageMax = 0;
    uint16_t dataIndexMin = 0;
    uint16_t dataIndexMax = 0;
};

/// Everything known about one top-level collection: the caps and what unpacking needs.
struct HidCollectionCaps {
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    uint16_t reportByteLength[kHidReportTypeCount] = {0, 0, 0};  ///< report-ID byte included; 0 = none
    uint16_t numberLinkCollectionNodes = 0;
    std::vector<HidButtonCaps> buttonCaps[kHidReportTypeCount];
    std::vector<HidValueCaps> valueCaps[kHidReportTypeCount];
    /// Report IDs of each type that belong to this collection, ascending; {0} when the
    /// descriptor uses no report IDs and the collection has reports of that type.
    std::vector<uint8_t> reportIds[kHidReportTypeCount];

    uint16_t ReportByteLength(HidReportType type) const { return reportByteLength[static_cast<int>(type)]; }
    const std::vector<HidButtonCaps>& ButtonCaps(HidReportType type) const
    {
        return buttonCaps[static_cast<int>(type)];
    }
    const std::vector<HidValueCaps>& ValueCaps(HidReportType type) const
    {
        return valueCaps[static_cast<int>(type)];
    }
    const std::vector<uint8_t>& ReportIds(HidReportType type) const { return reportIds[static_cast<int>(type)]; }
};

/// Result of parsing one interface's whole report descriptor.
struct HidDescriptorParse {
    bool ok = false;
    std::string error;                          ///< why the descriptor was refused, when !ok
    std::vector<HidCollectionCaps> collections; ///< top-level collections in descriptor order
};

/// Parses a raw report descriptor. Never reads past `descriptor`; malformed input is refused
/// with ok == false and a reason, never by crashing: an item cut short, End Collection or Pop
/// without its match, a collection left open, a report ID outside 1..255, a report longer than
/// 8191 bytes, more than 65536 data indices of one report type in a collection, collections or
/// pushes nested deeper than 64, no top-level collection. Long items, delimiters (the first
/// usage of each delimited set is kept) and reserved tags are stepped over.
HidDescriptorParse ParseHidReportDescriptor(std::span<const uint8_t> descriptor);

// The unpacking calls below take `report` with its report-ID byte first (0 when the collection
// uses no IDs) and exactly ReportByteLength(type) bytes long, as the Windows parser does: a
// shorter report (a short read) gives kHidStatusInvalidReportLength, so zero-fill the buffer
// to the full length first. A usage on the page but only in other reports gives
// kHidStatusIncompatibleReportId; none anywhere, kHidStatusUsageNotFound.

/// The longest usage list HidGetUsages can return for `usagePage` (0: all pages) in reports of `type`.
size_t HidMaxUsageListLength(const HidCollectionCaps& caps, HidReportType type, uint16_t usagePage);

/// The button usages of `usagePage` that are on in `report` (first byte the report ID), as
/// HidP_GetUsages: `linkCollection` 0 means any. At most `maxLength` usages; more gives
/// kHidStatusBufferTooSmall with the first `maxLength` filled. Fields without a usage of their
/// own (bits past a short range, array values outside the logical range) give none, and usage 0
/// is never returned.
uint32_t HidGetUsages(const HidCollectionCaps& caps, HidReportType type, uint16_t usagePage,
                      uint16_t linkCollection, std::span<const uint8_t> report, std::vector<uint16_t>& usages,
                      size_t maxLength);

/// The raw value of one value usage, as HidP_GetUsageValue.
uint32_t HidGetUsageValue(const HidCollectionCaps& caps, HidReportType type, uint16_t usagePage,
                          uint16_t linkCollection, uint16_t usage, std::span<const uint8_t> report,
                          uint32_t& value);

/// The value scaled to the physical range (or sign-extended logical value when no physical
/// range is given), as HidP_GetScaledUsageValue: the field is signed when the logical minimum
/// is negative; outside the logical range gives kHidStatusNull (the control has a null state)
/// or kHidStatusValueOutOfRange; an inverted logical or physical range kHidStatusBadLogPhyValues.
uint32_t HidGetScaledUsageValue(const HidCollectionCaps& caps, HidReportType type, uint16_t usagePage,
                                uint16_t linkCollection, uint16_t usage, std::span<const uint8_t> report,
                                int32_t& value);

} // namespace t47
