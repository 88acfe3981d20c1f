#pragma once
// What the SDK server needs from the devices, and all it needs: the connected devices as
// controllers, per-LED frames while a lighting program drives a device, the device's own effects
// as modes, and word of devices coming and going. The server calls these on its own thread; an
// implementation hands work for the user-interface thread over itself and never blocks long.

#include "sdk/SdkTypes.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace t47::sdk {

class SdkDevices
{
  public:
    virtual ~SdkDevices() = default;

    /// The connected devices as controllers, in a stable order, as they are now (active mode and
    /// its settings included). Each carries an id that stays the same while its device stays
    /// connected.
    virtual std::vector<ControllerDescription> Controllers() = 0;

    /// The program named `clientName` takes the LEDs of controller `id` over ("Direct"): the
    /// device stops its own effect and shows the frames that follow. False when the device
    /// offers no per-LED control now (gone, or its link carries no colour stream).
    virtual bool BeginDirect(uint32_t id, const std::string& clientName) = 0;
    /// One frame for a device under direct control: a colour per LED, in the controller's LED
    /// order. Returns at once; frames faster than the device's pace replace each other. False
    /// when the device is not under direct control.
    virtual bool ShowDirect(uint32_t id, std::span<const Rgb> colours) = 0;
    /// No program drives the device any more: it returns to its own effect.
    virtual void EndDirect(uint32_t id) = 0;

    /// Puts controller `id` on the on-board mode `mode` (one of its modes, with the client's
    /// speed, brightness, direction and colours) and writes it to the device; `save` also keeps
    /// it in the device's active profile. False for an unknown device or mode.
    virtual bool ApplyMode(uint32_t id, const ModeDescription& mode, bool save) = 0;

    /// `changed` is called (from any thread) whenever devices come or go or a device's
    /// controller changes shape (its modes or zones). Set before the server starts.
    virtual void SetChangeListener(std::function<void()> changed) = 0;
};

} // namespace t47::sdk
