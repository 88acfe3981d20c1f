/*
 * Lays out the device summary as consecutive little-endian 32-bit values: the four header values
 * at indices 0 to 3, the row count at index 4, then three values per supported device from index
 * 5.
 */
#include "service/SyncLightingReport.h"

#include "transport/DeviceEntry.h"

namespace t47 {
namespace {

constexpr size_t kValueBytes = 4;
constexpr size_t kReportValues = kDeviceReportSize / kValueBytes;
constexpr size_t kRowCountValue = kDeviceReportHeader.size();
constexpr size_t kFirstRowValue = kRowCountValue + 1;
constexpr size_t kValuesPerRow = 3;
// With 256 values and rows starting at index 5, at most 83 rows fit; more stops the build.
static_assert(kFirstRowValue + kSupportedDevices.size() * kValuesPerRow <= kReportValues,
              "the supported-device table must fit the report");

void PutValue(DeviceReport& report, size_t index, uint32_t value)
{
    // Low byte first: 0x0102 at index 1 writes 02 01 00 00 into bytes 4 to 7.
    for (size_t byte = 0; byte < kValueBytes; ++byte)
        report[index * kValueBytes + byte] = static_cast<uint8_t>(value >> (8 * byte));
}

} // namespace

DeviceReport BuildDeviceReport()
{
    // Zero-initialised, so everything after the last row stays 0.
    DeviceReport report{};
    for (size_t i = 0; i < kDeviceReportHeader.size(); ++i)
        PutValue(report, i, kDeviceReportHeader[i]);
    PutValue(report, kRowCountValue, static_cast<uint32_t>(kSupportedDevices.size()));
    size_t at = kFirstRowValue;
    for (const SupportedRow& row : kSupportedDevices) {
        PutValue(report, at++, row.vendorId);
        PutValue(report, at++, row.productId);
        PutValue(report, at++, row.kindCode);
    }
    return report;
}

} // namespace t47
