#pragma once
// A mouse device object with a recording page, its profile folder in a temporary folder and the
// shipped factory data, connected to the emulated mouse by cable or through its receiver.

#include "MouseFakes.h"
#include "profiles/TestFolder.h"

#include "devices/CBrevantoMouseDevice.h"
#include "profiles/AppFolders.h"
#include "profiles/JsonFileIO.h"
#include "sim/ManualDispatcher.h"
#include "sim/SimDemoDevices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace t47::test {

class MouseFixture : public ::testing::Test
{
  protected:
    static constexpr const char* kProfileName = "2024_03_05_14_07_09_042";
    static constexpr int kTimeoutMs = 500;
    /// The mouse's effect codes in the test's light-effect table: mode j has code kCodeBase + j,
    /// so that a code is never mistaken for its mode.
    static constexpr int kCodeBase = 0x20;

    void SetUp() override
    {
        UseShiftedEffectCodes();
        device_.SetProfileFolder(folder_.Path());
        device_.SetProfileName(kProfileName);
        device_.SetKindName("mouse");
        device_.SetLightName("zelta_light");
        device_.SetProfileIndex(1);
        device_.SetLightZoneCount(6);
        device_.SetPreviewElementCount(7);
        device_.SetPageLayoutPath("XML\\DeviceXml\\mousedevice.xml");
        device_.SetPageView(&page_);
        device_.SetScreenSize(1920, 1080);
        device_.Channel().SetTimeouts(kTimeoutMs, kTimeoutMs);
        page_.buttons = {"key_0", "key_1", "light_0", "light_0_0", "light_0_1", "light_0_2"};
        device_.InitPage();
    }

    void TearDown() override { SetDefaultDataFolder({}); }

    /// The shipped data with the mouse's effect codes moved to kCodeBase + mode.
    void UseShiftedEffectCodes()
    {
        const std::filesystem::path shipped = std::filesystem::path(T47_SOURCE_DIR) / "data" / "DefaultData";
        for (const auto& file : std::filesystem::directory_iterator(shipped))
            std::filesystem::copy_file(file.path(), data_.Path() / file.path().filename());
        Json::Value table = readjsonFile(shipped / "default_light.json");
        Json::Value& effects = table["DefaultLightName"][1];
        for (Json::ArrayIndex mode = 0; mode < effects.size(); ++mode)
            effects[mode]["value"] = kCodeBase + static_cast<int>(mode);
        ASSERT_TRUE(writejsonFile(data_.Path() / "default_light.json", table));
        SetDefaultDataFolder(data_.Path());
    }

    /// Plugs the emulated mouse and opens the device's command link on `link`.
    void Connect(sim::SimLink link)
    {
        mouse_ = sim::PlugMouse(backend_,
                                link == sim::SimLink::Cable ? sim::PlugWith::Cable : sim::PlugWith::Receiver);
        CommandChannel& channel = device_.Channel();
        const bool receiver = link == sim::SimLink::Receiver;
        HidDevice& hid = receiver ? channel.ReceiverLink() : channel.WiredLink();
        ASSERT_TRUE(hid.Open(mouse_->CommandPath(link), true, true, true, false));
        channel.SetLinkMode(receiver ? CommandChannel::kLinkTypeReceiver : 1);
        channel.SetConnected(true);
    }

    /// The shipped factory profile's entry.
    static Json::Value FactoryEntry() { return readjsonFile(DefaultProfilePath("mouse"))["Device"][0]; }

    /// Writes the profile file of the device's profile with this entry.
    void WriteProfile(const Json::Value& entry)
    {
        Json::Value document(Json::objectValue);
        document["Device"].append(entry);
        document["profileUUID"] = kProfileName;
        ASSERT_TRUE(writejsonFile(ProfilePath(), document));
    }

    std::filesystem::path ProfilePath() const
    {
        return folder_.Path() / (std::string(kProfileName) + ".Json");
    }
    Json::Value SavedEntry() const { return readjsonFile(ProfilePath())["Device"][0]; }

    /// Writes "macro.config" with these macros, each given a ".mac" file of `eventCounts[i]`
    /// events whose delays count up from 1 (so each macro's bytes are recognisable).
    void WriteMacros(const std::vector<int>& eventCounts)
    {
        Json::Value list(Json::objectValue);
        for (size_t i = 0; i < eventCounts.size(); ++i) {
            const std::string guid = "macro_" + std::to_string(i);
            Json::Value info;
            info["MacroName"] = "Macro " + std::to_string(i);
            info["Guid"] = guid;
            list["MacroInfo"].append(info);
            Json::Value file(Json::objectValue);
            file["Events"] = Json::Value(Json::arrayValue);
            for (int e = 0; e < eventCounts[i]; ++e) {
                Json::Value event;
                event["Action"] = e % 2 == 0 ? "down" : "up";
                event["Button"] = static_cast<int>(0x04 + i);
                event["Type"] = 10;
                event["Delay"] = std::to_string(100 * (i + 1) + e);
                file["Events"].append(event);
            }
            ASSERT_TRUE(writejsonFile(folder_.Path() / (guid + ".mac"), file));
        }
        ASSERT_TRUE(writejsonFile(folder_.Path() / "macro.config", list));
    }

    /// Waits for a worker thread to bring `done` about; false when it did not within `timeout`.
    template <typename Done> static bool WaitFor(Done done, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    sim::FirmwareMemory Memory() const { return mouse_->Firmware()->Memory(); }

    std::vector<uint8_t> SettingsAt(size_t address, size_t length) const
    {
        const auto settings = Memory().settings;
        return {settings.begin() + static_cast<ptrdiff_t>(address),
                settings.begin() + static_cast<ptrdiff_t>(address + length)};
    }

    /// How many accepted requests carried `command`.
    size_t Requests(Command command) const
    {
        const auto requests = mouse_->Firmware()->Requests();
        return static_cast<size_t>(
            std::count_if(requests.begin(), requests.end(), [&](const CommandPacket& p) {
                return p.CommandCode() == static_cast<uint8_t>(command);
            }));
    }

    TestFolder data_;
    TestFolder folder_;
    sim::SimHidBackend backend_;
    std::shared_ptr<sim::SimMouse> mouse_;
    sim::ManualDispatcher dispatcher_; // the test thread plays the UI thread
    RecordingMousePage page_;
    CBrevantoMouseDevice device_{backend_};
};

} // namespace t47::test
