#pragma once
// Report descriptors of the simulated devices' collections.

#include <cstdint>
#include <vector>

namespace t47::sim {

constexpr uint16_t kCommandUsagePage = 0xFF1C;
constexpr uint16_t kCommandUsage = 0x92;
constexpr uint8_t kCommandReportId = 0x04;
constexpr uint16_t kConsumerUsagePage = 0x0C;
constexpr uint16_t kConsumerUsage = 0x01;

/// Vendor command collection: 64-byte input and output reports with report ID 0x04.
std::vector<uint8_t> CommandCollectionDescriptor();

/// Consumer notification collection: one 16-bit consumer usage per report, with `reportId`.
std::vector<uint8_t> ConsumerCollectionDescriptor(uint8_t reportId);

/// Concatenates collections into one interface's descriptor.
std::vector<uint8_t> JoinDescriptors(std::initializer_list<std::vector<uint8_t>> parts);

} // namespace t47::sim
