#pragma once
// A sound card from a mixer description in the form `amixer -c N contents` prints: one block per
// control ("numid=…,iface=MIXER,name='Mic Capture Volume'", its type and range, its values).
// Stands in for the headset's USB audio card on machines without one; writes change the values
// that later reads and tests see.

#include "audio/MixerControls.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace t47::sim {

/// One control of the description.
struct RecordedControl
{
    MixerControlInfo info;
    std::vector<long> values;
};

/// The parsed mixer; controls of other interfaces than MIXER are left out. Unreadable blocks are
/// skipped.
std::map<std::string, RecordedControl, std::less<>> ParseMixerDescription(std::string_view text);

class RecordedSoundCards final : public SoundCards
{
  public:
    /// A machine with one card, number `index`, of the USB device `vendorId` / `productId`.
    RecordedSoundCards(std::string_view description, uint16_t vendorId, uint16_t productId, int index = 1);

    std::vector<SoundCard> List() override;
    std::unique_ptr<MixerControls> Open(int index) override;

    /// The values a control holds now; empty for an unknown control.
    std::vector<long> Values(std::string_view name) const;

  private:
    struct State
    {
        mutable std::mutex mutex;
        std::map<std::string, RecordedControl, std::less<>> controls;
    };
    class Mixer;

    SoundCard card_;
    std::shared_ptr<State> state_;
};

} // namespace t47::sim
