#pragma once
// Recording stand-ins for what a device sees of the user interface.

#include "devices/CBrevantoUSBDevice.h"
#include "devices/DeviceTabTimers.h"
#include "profiles/JsonFileIO.h"

#include <gtest/gtest.h>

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

/// Writes a light library "zelta_light.config" into `folder` whose row k holds `rows[k]` effects,
/// each with a step file of its own: effect j of row k is one static step of red k × 16 + j, so
/// that a step read back names the row and position it came from.
inline void WriteLightLibrary(const std::filesystem::path& folder, const std::vector<int>& rows)
{
    Json::Value library(Json::objectValue);
    for (size_t row = 0; row < rows.size(); ++row) {
        library["LightInfo"][static_cast<Json::ArrayIndex>(row)] = Json::Value(Json::arrayValue);
        for (int effect = 0; effect < rows[row]; ++effect) {
            const std::string guid = "fx_" + std::to_string(row) + "_" + std::to_string(effect);
            Json::Value entry;
            entry["LightName"] = guid;
            entry["Guid"] = guid;
            library["LightInfo"][static_cast<Json::ArrayIndex>(row)].append(entry);
            Json::Value step;
            step["LEDREGMode"] = 1;
            step["LEDBrightness"] = 4;
            step["red"] = static_cast<int>(row) * 16 + effect;
            step["Time"] = 1000;
            Json::Value file;
            file["LEDEffectList"].append(step);
            ASSERT_TRUE(writejsonFile(folder / (guid + ".light"), file));
        }
    }
    ASSERT_TRUE(writejsonFile(folder / "zelta_light.config", library));
}

/// The red of the first custom-effect step the device holds, -1 without steps.
inline int CustomEffectRed(const CBrevantoUSBDevice& device)
{
    const std::vector<LedEffectStep> steps = device.CustomEffect();
    return steps.empty() ? -1 : steps.front().light.red;
}

} // namespace t47::test
