/*
 * Splits a HID report descriptor into items one at a time, decoding each short item's prefix byte
 * into size, type and tag and gathering its little-endian data, while long items are skipped
 * whole. Each call advances the reader's offset only past a complete item, so a truncated tail is
 * reported and never read.
 */
#include "transport/HidDescriptorItems.h"

namespace t47::hid {

namespace {

// Short item prefix layout: bits 0-1 size code, bits 2-3 type, bits 4-7 tag. Example: 0x75 gives
// size code 1, type 1 (Global), tag 7 (Report Size).
constexpr uint8_t kSizeMask = 0x03;
constexpr uint8_t kTypeShift = 2;
constexpr uint8_t kTypeMask = 0x03;
constexpr uint8_t kTagShift = 4;
/// The size code 3 of a short item stands for four data bytes.
constexpr uint8_t kFourByteCode = 3;
// Long item header: the 0xFE prefix, one data size byte, one tag byte.
constexpr size_t kLongItemHeader = 3;

} // namespace

// Sign-extends from the item's own width: size 1 with data 0x81 gives -127, size 2 with 0xFFFF
// gives -1; size 0 yields 0.
int32_t DescriptorItem::SignedData() const
{
    switch (size) {
    case 1:
        return static_cast<int8_t>(data);
    case 2:
        return static_cast<int16_t>(data);
    default:
        return static_cast<int32_t>(data);
    }
}

ItemReadResult DescriptorItemReader::Next(DescriptorItem& item)
{
    const size_t remaining = descriptor_.size() - offset_;
    if (remaining == 0)
        return ItemReadResult::End;

    const uint8_t prefix = descriptor_[offset_];
    // Reset first because data is built by OR-ing bytes in below, and no field of the previous
    // item may carry over.
    item = DescriptorItem{};
    item.offset = offset_;

    if (prefix == kLongItemPrefix) {
        // Long items carry no meaning for the parser; they are stepped over whole.
        if (remaining < kLongItemHeader)
            return ItemReadResult::Truncated;
        const size_t dataSize = descriptor_[offset_ + 1];
        // remaining is at least 3 here, so the subtraction cannot wrap. On Truncated offset_ is
        // left unchanged, so later calls return Truncated again.
        if (remaining - kLongItemHeader < dataSize)
            return ItemReadResult::Truncated;
        item.isLong = true;
        item.type = ItemType::Reserved;
        item.tag = descriptor_[offset_ + 2];
        item.size = static_cast<uint8_t>(dataSize);
        offset_ += kLongItemHeader + dataSize;
        return ItemReadResult::Item;
    }

    const uint8_t sizeCode = prefix & kSizeMask;
    const size_t dataSize = sizeCode == kFourByteCode ? 4 : sizeCode;
    // remaining is at least 1 here, so remaining - 1 cannot wrap.
    if (remaining - 1 < dataSize)
        return ItemReadResult::Truncated;

    item.type = static_cast<ItemType>((prefix >> kTypeShift) & kTypeMask);
    item.tag = static_cast<uint8_t>(prefix >> kTagShift);
    item.size = static_cast<uint8_t>(dataSize);
    for (size_t i = 0; i < dataSize; ++i)
        item.data |= static_cast<uint32_t>(descriptor_[offset_ + 1 + i]) << (8 * i);
    offset_ += 1 + dataSize;
    return ItemReadResult::Item;
}

} // namespace t47::hid
