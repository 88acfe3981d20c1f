#pragma once
// The wire format of a HID report descriptor (HID 1.11, 6.2.2): short and long items, their
// types and tags, and the bits of a main item's data. A reader splits a descriptor into items
// without ever reading past its end.

#include <cstddef>
#include <cstdint>
#include <span>

namespace t47::hid {

enum class ItemType : uint8_t { Main = 0, Global = 1, Local = 2, Reserved = 3 };

namespace main_tag {
constexpr uint8_t kInput = 0x8;
constexpr uint8_t kOutput = 0x9;
constexpr uint8_t kCollection = 0xA;
constexpr uint8_t kFeature = 0xB;
constexpr uint8_t kEndCollection = 0xC;
} // namespace main_tag

namespace global_tag {
constexpr uint8_t kUsagePage = 0x0;
constexpr uint8_t kLogicalMinimum = 0x1;
constexpr uint8_t kLogicalMaximum = 0x2;
constexpr uint8_t kPhysicalMinimum = 0x3;
constexpr uint8_t kPhysicalMaximum = 0x4;
constexpr uint8_t kUnitExponent = 0x5;
constexpr uint8_t kUnit = 0x6;
constexpr uint8_t kReportSize = 0x7;
constexpr uint8_t kReportId = 0x8;
constexpr uint8_t kReportCount = 0x9;
constexpr uint8_t kPush = 0xA;
constexpr uint8_t kPop = 0xB;
} // namespace global_tag

namespace local_tag {
constexpr uint8_t kUsage = 0x0;
constexpr uint8_t kUsageMinimum = 0x1;
constexpr uint8_t kUsageMaximum = 0x2;
constexpr uint8_t kDesignatorIndex = 0x3;
constexpr uint8_t kDesignatorMinimum = 0x4;
constexpr uint8_t kDesignatorMaximum = 0x5;
constexpr uint8_t kStringIndex = 0x7;
constexpr uint8_t kStringMinimum = 0x8;
constexpr uint8_t kStringMaximum = 0x9;
constexpr uint8_t kDelimiter = 0xA;
} // namespace local_tag

/// Bits of the data of an Input, Output or Feature item.
namespace main_flag {
constexpr uint32_t kConstant = 0x01;  ///< else data
constexpr uint32_t kVariable = 0x02;  ///< else array
constexpr uint32_t kRelative = 0x04;  ///< else absolute
constexpr uint32_t kNullState = 0x40; ///< has a null position
} // namespace main_flag

/// Prefix byte of a long item; its next two bytes are the data size and the long item tag.
constexpr uint8_t kLongItemPrefix = 0xFE;

struct DescriptorItem
{
    ItemType type = ItemType::Main;
    uint8_t tag = 0;
    uint8_t size = 0;  ///< data bytes: 0, 1, 2 or 4 (long items: their data size)
    uint32_t data = 0; ///< little-endian data, zero-extended (0 for long items)
    size_t offset = 0; ///< offset of the prefix byte in the descriptor
    bool isLong = false;

    /// The data sign-extended from its own size, as the HID parser of Windows reads
    /// logical and physical extents.
    int32_t SignedData() const;
};

enum class ItemReadResult { Item, End, Truncated };

/// Walks a descriptor item by item.
class DescriptorItemReader
{
  public:
    explicit DescriptorItemReader(std::span<const uint8_t> descriptor) : descriptor_(descriptor) {}

    /// The next item; End after the last one; Truncated when an item claims more bytes than remain.
    ItemReadResult Next(DescriptorItem& item);
    size_t Offset() const { return offset_; }

  private:
    std::span<const uint8_t> descriptor_;
    size_t offset_ = 0;
};

} // namespace t47::hid
