/*
 * Provides recording panels for the headset equaliser and voice changer, and a pad page that
 * forwards picture calls to a RecordingPage while handing out those panels. DataHome points
 * XDG_DATA_HOME at a temporary folder for its lifetime. SetUpDevice configures a device from a row
 * of kDevicePageTable with a recording page and owner, then opens its wired command link to an
 * emulated peripheral. ProfileOnDisk and WriteProfile read and write the single-entry profile file
 * named kTestProfile in a kind's device folder.
 */
#pragma once
// Recording stand-ins for the pages of the mouse pad and the headset, and a fixture that builds
// either device on its emulated counterpart with its own data folder.

#include "DeviceFakes.h"
#include "profiles/TestFolder.h"

#include "devices/CBrevantoHS6533Device.h"
#include "devices/CBrevantoMousePadDevice.h"
#include "devices/DeviceConnector.h"
#include "profiles/AppFolders.h"
#include "profiles/DeviceKinds.h"
#include "profiles/JsonFileIO.h"
#include "sim/SimDemoDevices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace t47::test {

// Setters store their value and getters read the same fields, so a test writes bands, nameText or
// the levels to stand for user input.
class RecordingEqualiser : public HeadsetEqualiserView
{
  public:
    int kind = 0;
    int eqType = 0;
    // eqTypesShown keeps every type in call order, while eqType holds only the last one.
    std::vector<int> eqTypesShown;
    // Empty until EnableCustomArea is called, so "never set" differs from "disabled".
    std::optional<bool> customArea;
    // Ten bands; at() throws std::out_of_range for a band outside 0..9.
    std::array<int, 10> bands{};
    bool micIn = false;
    bool monitor = false;
    int micLevel = 0;
    int monitorLevel = 0;
    std::vector<std::string> customNames;
    // Holds -1 until SelectCustom is called.
    int customSelection = -1;
    std::string nameText;

    void SetDeviceKind(int value) override { kind = value; }
    std::string GetNameText() const override { return nameText; }
    void ShowEqType(int type) override
    {
        eqType = type;
        eqTypesShown.push_back(type);
    }
    void EnableCustomArea(bool on) override { customArea = on; }
    void SetBandSlider(int band, int value) override { bands.at(static_cast<size_t>(band)) = value; }
    int GetBandSlider(int band) const override { return bands.at(static_cast<size_t>(band)); }
    void SetMicInOption(bool on) override { micIn = on; }
    void SetMonitorOption(bool on) override { monitor = on; }
    void SetMicInLevel(int level) override { micLevel = level; }
    int GetMicInLevel() const override { return micLevel; }
    void SetMonitorLevel(int level) override { monitorLevel = level; }
    int GetMonitorLevel() const override { return monitorLevel; }
    // ClearCustomNames followed by AddCustomName calls rebuilds the list, so customNames holds the
    // names added since the last clear.
    void ClearCustomNames() override { customNames.clear(); }
    void AddCustomName(const std::string& name) override { customNames.push_back(name); }
    void SelectCustom(int index) override { customSelection = index; }
    int GetCustomSelection() const override { return customSelection; }
};

// The check state set by ShowVoiceChangerEnabled is what IsVoiceChangerChecked returns.
class RecordingVoiceChanger : public HeadsetVoiceChangerView
{
  public:
    int kind = 0;
    bool checked = false;
    int type = 0;
    void SetDeviceKind(int value) override { kind = value; }
    void ShowVoiceChangerEnabled(bool on) override { checked = on; }
    bool IsVoiceChangerChecked() const override { return checked; }
    void ShowVoiceChangerType(int value) override { type = value; }
};

/// The page of either device: picture buttons as the base's fake, the panels recorded.
class RecordingPadPage : public HeadsetPageView
{
  public:
    // Picture calls go to this member, so its hiddenZones and functionPages work just as on the
    // plain device page.
    RecordingPage picture;
    RecordingEqualiser equaliser;
    RecordingVoiceChanger voiceChanger;
    std::optional<MousePadNameLists> boundNames;
    int boundKind = 0;
    // Every light setting shown is appended in order, not just the last one.
    std::vector<LightSetting> lightShown;

    std::vector<std::string> PictureButtonNames() const override { return picture.PictureButtonNames(); }
    void PaintLightButton(int zone, LightColor colour) override { picture.PaintLightButton(zone, colour); }
    bool LightButtonVisible(int zone) const override { return picture.LightButtonVisible(zone); }
    void ShowFunctionPages(int page, int keyPage) override { picture.ShowFunctionPages(page, keyPage); }
    void ShowAudioLight(const AudioLightValues& values) override { picture.ShowAudioLight(values); }
    AudioLightValues ReadAudioLight() const override { return picture.ReadAudioLight(); }
    void BindPanels(int deviceKind, const MousePadNameLists& names) override
    {
        boundKind = deviceKind;
        boundNames = names;
    }
    void ShowLightSetting(const LightSetting& setting) override { lightShown.push_back(setting); }
    // The panels are members, so these pointers stay valid only while the page lives.
    HeadsetEqualiserView* EqualiserPanel() override { return &equaliser; }
    HeadsetVoiceChangerView* VoiceChangerPanel() override { return &voiceChanger; }
};

/// Points XDG_DATA_HOME at a temporary folder while alive.
class DataHome
{
  public:
    // folder_ is constructed before this body runs, so the folder exists before the variable
    // points at it.
    DataHome()
    {
        if (const char* value = std::getenv("XDG_DATA_HOME"))
            saved_ = value;
        ::setenv("XDG_DATA_HOME", folder_.Path().c_str(), 1);
    }
    ~DataHome()
    {
        if (saved_)
            ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    // Copies are deleted because two owners would restore the variable twice.
    DataHome(const DataHome&) = delete;
    DataHome& operator=(const DataHome&) = delete;

  private:
    // Members are destroyed after the destructor body, so the variable is restored before this
    // folder is removed.
    TestFolder folder_;
    std::optional<std::string> saved_;
};

// Row indices into kDevicePageTable, used by SetUpDevice to pick the page layout.
inline constexpr int kPadTabRow = 2;
inline constexpr int kHeadsetTabRow = 3;
inline constexpr const char* kTestProfile = "test-profile";

/// Configures a device as page creation does, with a page showing LED buttons 0 to `leds` − 1,
/// and connects its command channel to the emulated device's cable.
inline void SetUpDevice(CBrevantoUSBDevice& device, int tabRow, RecordingPadPage& page, RecordingOwner& owner,
                        const sim::SimPeripheral& peripheral, int leds)
{
    // For example, leds = 3 gives buttons light_0, light_1 and light_2.
    for (int led = 0; led < leds; ++led)
        page.picture.buttons.push_back("light_" + std::to_string(led));
    DevicePageSetup setup;
    setup.pageLayoutPath = std::string(kDevicePageTable[static_cast<size_t>(tabRow)].pageLayout);
    setup.owner = &owner;
    setup.page = &page;
    setup.profileName = kTestProfile;
    ConfigureDevicePage(device, tabRow, setup);
    CommandChannel& channel = device.Channel();
    // 200 ms timeouts for both directions.
    channel.SetTimeouts(200, 200);
    // A failing ASSERT_TRUE returns only from this helper, so the caller keeps running unless it
    // checks for a fatal failure.
    ASSERT_TRUE(
        channel.WiredLink().Open(peripheral.CommandPath(sim::SimLink::Cable), true, true, true, false));
    // The channel is marked connected only after the wired link has opened.
    channel.SetConnected(true);
}

/// The profile file of a device kind as it is on disk.
inline Json::Value ProfileOnDisk(std::string_view kindName)
{
    // Reads the first entry of the "Device" array.
    return readjsonFile(DeviceFolder(kindName) / (std::string(kTestProfile) + ".Json"))["Device"][0];
}

/// Writes the device's profile file with one entry.
inline void WriteProfile(std::string_view kindName, const Json::Value& entry)
{
    // The document holds a "Device" array with this one entry.
    Json::Value document(Json::objectValue);
    document["Device"].append(entry);
    ASSERT_TRUE(writejsonFile(DeviceFolder(kindName) / (std::string(kTestProfile) + ".Json"), document));
}

} // namespace t47::test
