#pragma once
// The device summary the service tool asks for: 256 little-endian 32-bit values (1,024 bytes)
// holding a fixed header, the number of supported-device rows and, per row, its vendor id,
// product id and device kind; the rest is 0.

#include <array>
#include <cstddef>
#include <cstdint>

namespace t47 {

inline constexpr size_t kDeviceReportSize = 1024;
/// Copy-data kind the report travels under.
inline constexpr int kDeviceReportKind = 5;
/// Title of the service tool's window that receives the report.
inline constexpr const char* kDeviceReportWindow = "DareDuza";
/// The values the report starts with.
inline constexpr std::array<uint32_t, 4> kDeviceReportHeader = {2, 3, 0, 2};

using DeviceReport = std::array<uint8_t, kDeviceReportSize>;

/// The report for the supported-device table.
DeviceReport BuildDeviceReport();

} // namespace t47
