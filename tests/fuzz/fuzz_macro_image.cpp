// Macro images built from any events: the image reads back as the macros it was built from
// (header, offsets, event counts, each event's delay as the editor reads it, type and press bit,
// button), and the capacity check agrees with the image's length.

#include "transport/MacroImage.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

namespace {

using namespace t47;

constexpr size_t kMaxMacros = 64;
constexpr size_t kMaxEvents = 256;
constexpr size_t kMaxDelayText = 24;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

uint16_t Le16(const std::vector<uint8_t>& image, size_t at)
{
    Require(at + 1 < image.size());
    return static_cast<uint16_t>(image[at] | image[at + 1] << 8);
}

MacroEvent ConsumeEvent(FuzzedDataProvider& input)
{
    MacroEvent event;
    event.action = input.ConsumeBool() ? "down" : input.ConsumeRandomLengthString(6);
    event.button = input.ConsumeIntegral<int>();
    event.type = input.ConsumeIntegral<int>();
    event.delay = input.ConsumeRandomLengthString(kMaxDelayText);
    return event;
}

void CheckImage(const std::vector<MacroEvents>& macros, const std::vector<uint8_t>& image)
{
    using namespace macroimage;
    Require(Le16(image, 0) == kMagic);
    Require(Le16(image, 2) == static_cast<uint16_t>(image.size()));
    Require(Le16(image, 4) == static_cast<uint16_t>(macros.size()));
    for (size_t m = 0; m < macros.size(); ++m) {
        size_t record = Le16(image, kHeaderSize + kOffsetEntrySize * m);
        Require(Le16(image, record) == static_cast<uint16_t>(macros[m].size()));
        size_t at = record + kRecordHeaderSize;
        for (const MacroEvent& event : macros[m]) {
            Require(at + kEventSize <= image.size());
            Require(Le16(image, at) == ParseMacroDelay(event.delay));
            Require((image[at + 2] & 0x7F) == (event.type & 0x7F));
            Require(((image[at + 2] & kDownFlag) != 0) == (event.action == "down"));
            Require(image[at + 3] == static_cast<uint8_t>(event.button & 0xFF));
            at += kEventSize;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    std::vector<MacroEvents> macros(input.ConsumeIntegralInRange<size_t>(0, kMaxMacros));
    for (MacroEvents& events : macros) {
        events.resize(input.ConsumeIntegralInRange<size_t>(0, kMaxEvents));
        for (MacroEvent& event : events)
            event = ConsumeEvent(input);
    }
    const std::vector<uint8_t> image = BuildMacroImage(macros);
    // Offsets are 16 bits on the device; longer images never fit its memory and are not sent.
    if (image.size() <= 0xFFFF)
        CheckImage(macros, image);
    const size_t capacity = input.ConsumeIntegralInRange<size_t>(0, 0x10000);
    const int over = MacroEventsOverCapacity(image.size(), capacity);
    Require((over == 0) == (image.size() <= capacity));
    if (over > 0)
        Require(image.size() < capacity + macroimage::kEventSize * static_cast<size_t>(over));
    return 0;
}
