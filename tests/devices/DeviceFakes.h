#pragma once
// Recording stand-ins for what a device sees of the user interface.

#include "devices/CBrevantoUSBDevice.h"
#include "devices/DeviceTabTimers.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace t47::test {

class RecordingPage : public DevicePageView {
public:
    std::vector<std::string> buttons;
    std::map<int, LightColor> painted;
    std::vector<std::pair<int, int>> functionPages;
    std::vector<int> hiddenZones;
    AudioLightValues audio{};

    std::vector<std::string> PictureButtonNames() const override { return buttons; }
    void PaintLightButton(int zone, LightColor colour) override { painted[zone] = colour; }
    bool LightButtonVisible(int zone) const override
    {
        return std::find(hiddenZones.begin(), hiddenZones.end(), zone) == hiddenZones.end();
    }
    void ShowFunctionPages(int functionPage, int keyFunctionPage) override
    {
        functionPages.emplace_back(functionPage, keyFunctionPage);
    }
    void ShowAudioLight(const AudioLightValues& values) override { audio = values; }
    AudioLightValues ReadAudioLight() const override { return audio; }
};

class RecordingPower : public DevicePowerView {
public:
    std::vector<std::vector<uint8_t>> statuses;
    std::vector<bool> layouts;
    void ShowPowerStatus(const uint8_t* bytes, size_t length) override { statuses.emplace_back(bytes, bytes + length); }
    void ShowPowerLayout(bool show) override { layouts.push_back(show); }
};

class RecordingOwner : public DeviceOwner {
public:
    std::vector<std::tuple<int, intptr_t, intptr_t>> messages;
    void SendOwnerMessage(int message, intptr_t wParam, intptr_t lParam) override
    {
        messages.emplace_back(message, wParam, lParam);
    }
    int Count(int message) const
    {
        return static_cast<int>(std::count_if(messages.begin(), messages.end(),
                                              [&](const auto& m) { return std::get<0>(m) == message; }));
    }
};

class FakeTab : public DeviceTabView {
public:
    bool shown = true;
    bool selected = true;
    int repaints = 0;
    bool IsTabShown() const override { return shown; }
    void SetTabShown(bool value) override { shown = value; }
    bool IsTabSelected() const override { return selected; }
    bool onScreen = true;
    bool IsPictureOnScreen() const override { return onScreen; }
    bool RepaintPicture() override
    {
        ++repaints;
        return true;
    }
};

/// A device whose kind-specific operations only count; wireless readiness as keyboard and
/// mouse judge it.
class CountingDevice : public CBrevantoUSBDevice {
public:
    using CBrevantoUSBDevice::CBrevantoUSBDevice;
    int attaches = 0;
    int syncs = 0;
    void Attach() override { ++attaches; }
    void SyncFromDevice() override { ++syncs; }
    bool IsWirelessReady() override
    {
        return Channel().IsConnected() && Channel().ReceiverMode() && Channel().QueryLink();
    }
};

} // namespace t47::test
