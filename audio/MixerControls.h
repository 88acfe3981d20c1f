#pragma once
// The sound cards of the machine and the mixer controls of one card, as the Linux audio library
// needs them: a card is found by the USB IDs of its device, a control by its ALSA name
// ("Mic Capture Volume"). Two implementations: alsa-lib on the real machine, and a recorded
// mixer description for tests on machines without the headset.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace t47 {

/// One sound card and the USB device behind it (0 / 0 for a card that is not on USB).
struct SoundCard
{
    int index = -1;
    uint16_t usbVendor = 0;
    uint16_t usbProduct = 0;
};

/// What a control is: a switch (on / off) or an integer level between min and max, on `channels`
/// values that the control keeps side by side (left, right, ...).
struct MixerControlInfo
{
    bool isSwitch = false;
    long min = 0;
    long max = 1;
    unsigned channels = 1;
};

/// The controls of one opened card. Reads and writes address every channel at once.
class MixerControls
{
  public:
    virtual ~MixerControls() = default;
    virtual std::optional<MixerControlInfo> Find(std::string_view name) = 0;
    /// The control's values, one per channel; nothing when it cannot be read.
    virtual std::optional<std::vector<long>> Read(std::string_view name) = 0;
    /// Writes one value to every channel; false when the card refused it.
    virtual bool Write(std::string_view name, long value) = 0;
};

class SoundCards
{
  public:
    virtual ~SoundCards() = default;
    virtual std::vector<SoundCard> List() = 0;
    /// The mixer of card `index`; nothing when it cannot be opened.
    virtual std::unique_ptr<MixerControls> Open(int index) = 0;
};

/// The "usbid" text of a card ("0c76:1630"); nothing for other text.
std::optional<std::pair<uint16_t, uint16_t>> ParseUsbId(std::string_view text);

/// The machine's cards through alsa-lib, with the USB IDs from "/proc/asound/cardN/usbid"
/// (`procRoot` lets tests hand over a folder of their own).
std::unique_ptr<SoundCards> MakeAlsaSoundCards(std::string procRoot = "/proc/asound");

} // namespace t47
