// Usage unpacking on the caps of a parsed report descriptor, with the results and statuses of
// the Windows HID parser's HidP_GetUsages, HidP_GetUsageValue and HidP_GetScaledUsageValue.

#include "transport/HidReportDescriptor.h"

#include "transport/HidDescriptorItems.h"

#include <algorithm>
#include <limits>

namespace t47 {

namespace {

constexpr uint32_t kMaxValueBits = 32; ///< a usage value is returned in 32 bits

bool ValidType(HidReportType type)
{
    const auto t = static_cast<int>(type);
    return t >= 0 && t < kHidReportTypeCount;
}

/// The report must be exactly as long as the collection's reports of that type.
uint32_t CheckReport(const HidCollectionCaps& caps, HidReportType type, std::span<const uint8_t> report)
{
    if (!ValidType(type))
        return kHidStatusInvalidReportType;
    if (report.empty() || report.size() != caps.ReportByteLength(type))
        return kHidStatusInvalidReportLength;
    return kHidStatusSuccess;
}

bool InLink(uint16_t capLink, uint16_t wanted)
{
    return wanted == 0 || capLink == wanted;
}

/// Reads `count` (at most 32) bits, least significant first, starting at bit `position`.
uint32_t ReadBits(std::span<const uint8_t> report, uint32_t position, uint32_t count)
{
    uint32_t value = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t bit = position + i;
        const size_t byte = bit / 8;
        if (byte >= report.size())
            break;
        if ((report[byte] >> (bit % 8)) & 1u)
            value |= 1u << i;
    }
    return value;
}

int64_t SignExtend(uint32_t raw, uint32_t bits)
{
    if (bits == 0 || bits >= kMaxValueBits)
        return static_cast<int32_t>(raw);
    const uint32_t sign = 1u << (bits - 1);
    return (raw & sign) ? static_cast<int64_t>(raw) - (static_cast<int64_t>(1) << bits) : raw;
}

/// The field value as the logical extent reads it: signed when the logical minimum is negative.
int64_t LogicalValue(uint32_t raw, uint32_t bits, int32_t logicalMin)
{
    if (logicalMin < 0)
        return SignExtend(raw, bits);
    return raw;
}

bool IsArray(const HidButtonCaps& cap)
{
    return (cap.bitField & hid::main_flag::kVariable) == 0;
}

/// First data index of the array a cap belongs to: every usage of one array item shares its
/// fields, and an array value counts from the usage with the lowest data index.
uint16_t ArrayFirstDataIndex(const std::vector<HidButtonCaps>& all, const HidButtonCaps& cap)
{
    uint16_t first = cap.dataIndexMin;
    for (const HidButtonCaps& other : all)
        if (IsArray(other) && other.reportId == cap.reportId && other.bitPosition == cap.bitPosition)
            first = std::min(first, other.dataIndexMin);
    return first;
}

void CollectArrayUsages(const std::vector<HidButtonCaps>& all, const HidButtonCaps& cap,
                        std::span<const uint8_t> report, std::vector<uint16_t>& found)
{
    const uint32_t offset = cap.dataIndexMin - ArrayFirstDataIndex(all, cap);
    const uint32_t usageCount = static_cast<uint32_t>(cap.usageMax) - cap.usageMin + 1;
    const uint32_t bits = std::min<uint32_t>(cap.bitSize, kMaxValueBits);
    for (uint32_t field = 0; field < cap.reportCount; ++field) {
        const uint32_t raw = ReadBits(report, cap.bitPosition + field * cap.bitSize, bits);
        const int64_t position = LogicalValue(raw, bits, cap.logicalMin) - cap.logicalMin;
        if (position < offset || position >= static_cast<int64_t>(offset) + usageCount)
            continue; // outside this cap's usages, or the array's null value
        const auto usage = static_cast<uint16_t>(cap.usageMin + (position - offset));
        if (usage != 0)
            found.push_back(usage);
    }
}

void CollectVariableUsages(const HidButtonCaps& cap, std::span<const uint8_t> report,
                           std::vector<uint16_t>& found)
{
    // Fields beyond the usages declared (a short range, a repeated last usage) name nothing new.
    const uint32_t usageCount = static_cast<uint32_t>(cap.usageMax) - cap.usageMin + 1;
    const uint32_t fields = std::min<uint32_t>(cap.reportCount, usageCount);
    for (uint32_t field = 0; field < fields; ++field) {
        if (ReadBits(report, cap.bitPosition + field * cap.bitSize, 1) == 0)
            continue;
        const auto usage = static_cast<uint16_t>(cap.usageMin + field);
        if (usage != 0)
            found.push_back(usage);
    }
}

struct ValueField
{
    const HidValueCaps* cap = nullptr;
    uint32_t bitPosition = 0;
};

/// Finds the field of a value usage in this report, with the Windows parser's statuses.
uint32_t FindValueField(const HidCollectionCaps& caps, HidReportType type, uint16_t usagePage,
                        uint16_t linkCollection, uint16_t usage, std::span<const uint8_t> report,
                        ValueField& field)
{
    if (const uint32_t status = CheckReport(caps, type, report); status != kHidStatusSuccess)
        return status;
    bool elsewhere = false;
    for (const HidValueCaps& cap : caps.ValueCaps(type)) {
        if (cap.usagePage != usagePage || !InLink(cap.linkCollection, linkCollection))
            continue;
        const uint16_t last = cap.isRange ? cap.usageMax : cap.usageMin;
        if (usage < cap.usageMin || usage > last)
            continue;
        const uint32_t index = cap.isRange ? usage - cap.usageMin : 0;
        if (index >= cap.reportCount)
            continue; // a range longer than its fields: this usage has no field
        if (cap.reportId != report[0]) {
            elsewhere = true;
            continue;
        }
        field.cap = &cap;
        field.bitPosition = cap.bitPosition + index * cap.bitSize;
        return cap.bitSize > kMaxValueBits ? kHidStatusBufferTooSmall : kHidStatusSuccess;
    }
    return elsewhere ? kHidStatusIncompatibleReportId : kHidStatusUsageNotFound;
}

/// offset * scale / range rounded to nearest, as the Windows MulDiv does. All three are
/// non-negative and below 2^32 here, so the product fits in 64 unsigned bits.
uint64_t ScaleRounded(uint64_t offset, uint64_t scale, uint64_t range)
{
    return (offset * scale + range / 2) / range;
}

} // namespace

size_t HidMaxUsageListLength(const HidCollectionCaps& caps, HidReportType type, uint16_t usagePage)
{
    if (!ValidType(type))
        return 0;
    size_t length = 0;
    for (const HidButtonCaps& cap : caps.ButtonCaps(type))
        if (usagePage == 0 || cap.usagePage == usagePage)
            length += cap.reportCount;
    return length;
}

uint32_t HidGetUsages(const HidCollectionCaps& caps, HidReportType type, uint16_t usagePage,
                      uint16_t linkCollection, std::span<const uint8_t> report, std::vector<uint16_t>& usages,
                      size_t maxLength)
{
    usages.clear();
    if (const uint32_t status = CheckReport(caps, type, report); status != kHidStatusSuccess)
        return status;

    const std::vector<HidButtonCaps>& all = caps.ButtonCaps(type);
    bool onPage = false;
    bool inReport = false;
    std::vector<uint16_t> found;
    for (const HidButtonCaps& cap : all) {
        if (cap.usagePage != usagePage || !InLink(cap.linkCollection, linkCollection))
            continue;
        onPage = true;
        if (cap.reportId != report[0])
            continue;
        inReport = true;
        if (IsArray(cap))
            CollectArrayUsages(all, cap, report, found);
        else
            CollectVariableUsages(cap, report, found);
    }
    if (!onPage)
        return kHidStatusUsageNotFound;
    if (!inReport)
        return kHidStatusIncompatibleReportId;
    const bool fits = found.size() <= maxLength;
    if (!fits)
        found.resize(maxLength);
    usages = std::move(found);
    return fits ? kHidStatusSuccess : kHidStatusBufferTooSmall;
}

uint32_t HidGetUsageValue(const HidCollectionCaps& caps, HidReportType type, uint16_t usagePage,
                          uint16_t linkCollection, uint16_t usage, std::span<const uint8_t> report,
                          uint32_t& value)
{
    value = 0;
    ValueField field;
    const uint32_t status = FindValueField(caps, type, usagePage, linkCollection, usage, report, field);
    if (status != kHidStatusSuccess)
        return status;
    value = ReadBits(report, field.bitPosition, field.cap->bitSize);
    return kHidStatusSuccess;
}

uint32_t HidGetScaledUsageValue(const HidCollectionCaps& caps, HidReportType type, uint16_t usagePage,
                                uint16_t linkCollection, uint16_t usage, std::span<const uint8_t> report,
                                int32_t& value)
{
    value = 0;
    ValueField field;
    const uint32_t status = FindValueField(caps, type, usagePage, linkCollection, usage, report, field);
    if (status != kHidStatusSuccess)
        return status;
    const HidValueCaps& cap = *field.cap;
    const int64_t logical =
        LogicalValue(ReadBits(report, field.bitPosition, cap.bitSize), cap.bitSize, cap.logicalMin);

    const bool hasPhysical = cap.physicalMin != 0 || cap.physicalMax != 0;
    if (cap.logicalMin > cap.logicalMax || cap.physicalMin > cap.physicalMax ||
        (hasPhysical && cap.logicalMin == cap.logicalMax))
        return kHidStatusBadLogPhyValues;
    if (logical < cap.logicalMin || logical > cap.logicalMax)
        return cap.hasNull ? kHidStatusNull : kHidStatusValueOutOfRange;
    if (!hasPhysical) {
        value = static_cast<int32_t>(logical);
        return kHidStatusSuccess;
    }
    const int64_t scaled =
        cap.physicalMin + static_cast<int64_t>(ScaleRounded(
                              static_cast<uint64_t>(logical - cap.logicalMin),
                              static_cast<uint64_t>(static_cast<int64_t>(cap.physicalMax) - cap.physicalMin),
                              static_cast<uint64_t>(static_cast<int64_t>(cap.logicalMax) - cap.logicalMin)));
    value = static_cast<int32_t>(std::clamp<int64_t>(scaled, std::numeric_limits<int32_t>::min(),
                                                     std::numeric_limits<int32_t>::max()));
    return kHidStatusSuccess;
}

} // namespace t47
