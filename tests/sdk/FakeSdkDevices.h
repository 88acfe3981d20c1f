/*
 * A fake SdkDevices for the SDK server's tests. The test fills `controllers`, and each call the
 * server makes is appended to a public vector (begun, frames, ended, modes), or for
 * SetChangeListener stored in `changed`. Every method takes `mutex`, which is public so a test
 * reading those records can hold the same lock. BeginDirect is refused unless the id belongs to a
 * controller with a Direct mode; the other calls accept any id and report success.
 */
#pragma once
// A device set for the SDK server's tests: controllers given by the test, every call recorded.

#include "sdk/SdkDevices.h"

#include <mutex>
#include <string>
#include <vector>

namespace t47::sdktest {

class FakeSdkDevices : public sdk::SdkDevices
{
  public:
    // One ApplyMode call exactly as received, with its save flag.
    struct ModeCall
    {
        uint32_t id;
        sdk::ModeDescription mode;
        bool save;
    };

    std::vector<sdk::ControllerDescription> controllers;
    std::vector<std::pair<uint32_t, std::string>> begun;
    std::vector<std::pair<uint32_t, std::vector<sdk::Rgb>>> frames;
    std::vector<uint32_t> ended;
    std::vector<ModeCall> modes;
    // The last listener the server registered, kept so a test can invoke it itself.
    std::function<void()> changed;

    std::vector<sdk::ControllerDescription> Controllers() override
    {
        std::lock_guard lock(mutex);
        return controllers;
    }
    bool BeginDirect(uint32_t id, const std::string& clientName) override
    {
        std::lock_guard lock(mutex);
        if (!Offers(id))
            return false;
        begun.emplace_back(id, clientName);
        return true;
    }
    bool ShowDirect(uint32_t id, std::span<const sdk::Rgb> colours) override
    {
        std::lock_guard lock(mutex);
        // The colours are copied out because the span only stays valid during the call.
        frames.emplace_back(id, std::vector<sdk::Rgb>(colours.begin(), colours.end()));
        return true;
    }
    void EndDirect(uint32_t id) override
    {
        std::lock_guard lock(mutex);
        ended.push_back(id);
    }
    bool ApplyMode(uint32_t id, const sdk::ModeDescription& mode, bool save) override
    {
        std::lock_guard lock(mutex);
        modes.push_back({id, mode, save});
        return true;
    }
    void SetChangeListener(std::function<void()> listener) override
    {
        std::lock_guard lock(mutex);
        changed = std::move(listener);
    }

    mutable std::mutex mutex;

  private:
    // Called with `mutex` already held, so it takes no lock of its own. The first controller with
    // a matching id decides: a negative DirectModeIndex refuses it, and an unknown id is refused
    // too.
    bool Offers(uint32_t id) const
    {
        for (const auto& c : controllers)
            if (c.id == id)
                return c.DirectModeIndex() >= 0;
        return false;
    }
};

/// A small controller: `leds` LEDs in two zones (the first of one LED), an on-board "Static"
/// mode with colour and brightness, a "Wave" with speed and left/right, and Direct last when
/// `direct`.
inline sdk::ControllerDescription SmallController(uint32_t id, bool direct, uint32_t leds = 3)
{
    namespace f = sdk::modeflag;
    // With the default leds = 3, the result has zones Logo (1 LED) and Edge (2 LEDs), LEDs "LED 1"
    // to "LED 3" with values 0 to 2, and three default colours.
    sdk::ControllerDescription c;
    c.id = id;
    c.type = sdk::DeviceType::MouseMat;
    c.name = "Pad " + std::to_string(id);
    c.vendor = "V";
    c.description = "D";
    c.location = "HID: /dev/x" + std::to_string(id);
    sdk::ModeDescription stat;
    stat.name = "Static";
    stat.value = 3;
    stat.flags = f::kHasModeSpecificColor | f::kHasBrightness | f::kManualSave;
    stat.brightnessMax = 4;
    stat.brightness = 2;
    stat.colorsMin = stat.colorsMax = 1;
    stat.colorMode = sdk::ColorMode::ModeSpecific;
    stat.colors = {{1, 2, 3}};
    sdk::ModeDescription wave;
    wave.name = "Wave";
    wave.value = 0;
    wave.flags = f::kHasSpeed | f::kHasDirectionLR | f::kManualSave;
    wave.speedMax = 4;
    c.modes = {stat, wave};
    // Direct is appended after Static and Wave, so when present its mode index is 2.
    if (direct) {
        sdk::ModeDescription d;
        d.name = "Direct";
        d.value = 0xFFFF;
        d.flags = f::kHasPerLedColor;
        d.colorMode = sdk::ColorMode::PerLed;
        c.modes.push_back(d);
    }
    auto zone = [](std::string name, sdk::ZoneType type, uint32_t count) {
        sdk::ZoneDescription z;
        z.name = std::move(name);
        z.type = type;
        z.ledsMin = z.ledsMax = z.ledsCount = count;
        return z;
    };
    c.zones = {zone("Logo", sdk::ZoneType::Single, 1), zone("Edge", sdk::ZoneType::Linear, leds - 1)};
    for (uint32_t i = 0; i < leds; ++i)
        c.leds.push_back({"LED " + std::to_string(i + 1), i});
    c.colors.assign(leds, {});
    return c;
}

} // namespace t47::sdktest
