/*
 * Encodes macros into one byte image and sends it over a CommandChannel. The image starts with a
 * header holding a magic number, the total length and the macro count at bytes 0, 2 and 4. A table
 * of per-macro offsets follows, then one record per macro: its event count and its 4-byte events.
 * All fields are 16-bit little-endian. SendMacroImage checks the size against capacity first, then
 * calls BeginTransfer, WriteMacroImage and EndTransfer in that order, stopping at the first step
 * that fails.
 */
#include "transport/MacroImage.h"

#include "transport/CommandChannel.h"

#include <array>

namespace t47 {
namespace {

void PutLe16(std::vector<uint8_t>& image, size_t at, size_t value)
{
    // Little-endian; only the low 16 bits of `value` are stored.
    image[at] = static_cast<uint8_t>(value & 0xFF);
    image[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

/// A failed step of the transfer as a negative result (0, "no answer", becomes -1).
int AsFailure(int result)
{
    return result < 0 ? result : kResultWriteFailed;
}

} // namespace

std::array<uint8_t, 4> EncodeMacroEvent(const MacroEvent& event)
{
    // ParseMacroDelay caps the delay at 65535, so it fits 16 bits. Example: delay "0070", type 5,
    // "down", button 30 give {70, 0, 5 | kDownFlag, 30}.
    const auto delay = static_cast<uint16_t>(ParseMacroDelay(event.delay));
    uint8_t type = static_cast<uint8_t>(event.type & 0x7F);
    if (event.action == "down")
        type |= macroimage::kDownFlag;
    return {static_cast<uint8_t>(delay & 0xFF), static_cast<uint8_t>(delay >> 8), type,
            static_cast<uint8_t>(event.button & 0xFF)};
}

std::vector<uint8_t> BuildMacroImage(const std::vector<MacroEvents>& macros)
{
    using namespace macroimage;
    // The full length is summed first so that the vector is sized once and every offset lands
    // inside it.
    size_t length = kHeaderSize + kOffsetEntrySize * macros.size();
    for (const MacroEvents& events : macros)
        length += kRecordHeaderSize + kEventSize * events.size();

    std::vector<uint8_t> image(length, 0);
    PutLe16(image, 0, kMagic);
    PutLe16(image, 2, length);
    PutLe16(image, 4, macros.size());
    // The first record starts right after the offset table.
    size_t record = kHeaderSize + kOffsetEntrySize * macros.size();
    for (size_t i = 0; i < macros.size(); ++i) {
        PutLe16(image, kHeaderSize + kOffsetEntrySize * i, record);
        PutLe16(image, record, macros[i].size());
        size_t at = record + kRecordHeaderSize;
        for (const MacroEvent& event : macros[i]) {
            const auto bytes = EncodeMacroEvent(event);
            std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<ptrdiff_t>(at));
            at += kEventSize;
        }
        record = at;
    }
    return image;
}

int MacroEventsOverCapacity(size_t imageLength, size_t capacity)
{
    if (imageLength <= capacity)
        return 0;
    // With 4-byte events, an image 10 bytes too long gives 10 / 4 + 1 = 3, and 8 bytes too long
    // also gives 3.
    return static_cast<int>((imageLength - capacity) / macroimage::kEventSize) + 1;
}

int SendMacroImage(CommandChannel& channel, const std::vector<MacroEvents>& macros, size_t capacity)
{
    const std::vector<uint8_t> image = BuildMacroImage(macros);
    // An oversize image returns the positive count before any transfer begins.
    if (const int over = MacroEventsOverCapacity(image.size(), capacity); over > 0)
        return over;
    int result = channel.BeginTransfer();
    if (result != kResultSuccess)
        return AsFailure(result);
    // After a failed write, EndTransfer is not called.
    result = channel.WriteMacroImage(image.data(), image.size());
    if (result != kResultSuccess)
        return AsFailure(result);
    result = channel.EndTransfer();
    return result == kResultSuccess ? 0 : AsFailure(result);
}

} // namespace t47
