/*
 * A gtest fixture with four simulated peripherals on one backend. Each device object is configured
 * as page creation does and its command link opened to its simulator; the devices are then placed
 * behind a DeviceSdkSource and an SdkHub holding one client, id 1. SetUp ends by sending the
 * client's version and name, so each test starts after that exchange. Send drives the hub
 * synchronously and returns the parsed reply packets, while Controller fetches and decodes one
 * controller block. Control requests from the source are collected in control_.
 */
#pragma once
// The four devices of a desk as the SDK server sees them: each configured as page creation does
// and connected to its emulator, behind a DeviceSdkSource and the hub of one client.

#include "DeviceFakes.h"
#include "PadHeadsetFakes.h"
#include "SdkTestClient.h"
#include "devices/CBrevantoHS6533Device.h"
#include "devices/CBrevantoKeyboardDevice.h"
#include "devices/CBrevantoMouseDevice.h"
#include "devices/CBrevantoMousePadDevice.h"
#include "devices/DeviceConnector.h"
#include "profiles/AppFolders.h"
#include "sdk/DeviceSdkSource.h"
#include "sdk/SdkHub.h"
#include "sim/ManualDispatcher.h"
#include "sim/SimDemoDevices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace t47::sdkdevices {

using namespace t47::sdktest;
using namespace std::chrono_literals;
using sdk::Rgb;

// Rows into kDevicePageTable, which supplies each page's layout path.
inline constexpr int kMouseTabRow = 0;
inline constexpr int kKeyboardTabRow = 1;

/// Waits for `condition` for up to ten seconds; the test checks the condition, not the time.
template <typename Condition> bool Eventually(Condition condition)
{
    // Polls every 5 ms and checks once more after the limit, so a condition that turns true right
    // at the end still counts.
    for (auto waited = 0ms; waited < 10000ms; waited += 5ms) {
        if (condition())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

inline std::filesystem::path ShippedData()
{
    // T47_SOURCE_DIR comes from the build, so tests read the shipped default data from the source
    // tree.
    return std::filesystem::path(T47_SOURCE_DIR) / "data" / "DefaultData";
}

/// The four devices of a desk, each configured as page creation does and connected to its
/// emulator: keyboard, pad and headset by cable, the mouse through its receiver.
class Desk : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The data folder is set before anything loads from it and reset in TearDown, so later
        // tests do not inherit it.
        SetDefaultDataFolder(ShippedData());
        keyboardSim_ = sim::PlugKeyboard(backend_);
        mouseSim_ = sim::PlugMouse(backend_, sim::PlugWith::Receiver);
        padSim_ = sim::PlugMousePad(backend_);
        headsetSim_ = sim::PlugHeadset(backend_);
        // Configuring opens each simulator's command path, so the simulators must be plugged
        // first.
        Configure(keyboard_, kKeyboardTabRow, keyboardPage_, *keyboardSim_, sim::SimLink::Cable);
        Configure(mouse_, kMouseTabRow, mousePage_, *mouseSim_, sim::SimLink::Receiver);
        Configure(pad_, test::kPadTabRow, padPage_, *padSim_, sim::SimLink::Cable);
        Configure(headset_, test::kHeadsetTabRow, headsetPage_, *headsetSim_, sim::SimLink::Cable);

        source_ = std::make_unique<DeviceSdkSource>(ui_, DefaultLightTable::Load(DefaultLightTable::PathIn(ShippedData())));
        source_->SetControlListener([this](CBrevantoUSBDevice& device, const std::string& program) {
            control_.emplace_back(&device, program);
        });
        source_->SetDevices({&keyboard_, &mouse_, &pad_, &headset_});
        hub_ = std::make_unique<sdk::SdkHub>(*source_);
        hub_->AddClient(1);
        // The replies are discarded; the payloads are the protocol version 5 and the NUL-ended
        // client name "desk".
        Send(0, 40, Bytes().u32(5).data);
        Send(0, 50, {'d', 'e', 's', 'k', 0});
    }
    void TearDown() override
    {
        // The hub is released first because it was built on *source_.
        hub_.reset();
        source_.reset();
        SetDefaultDataFolder({});
    }

    void Configure(CBrevantoUSBDevice& device, int tabRow, test::RecordingPadPage& page, const sim::SimPeripheral& sim,
                   sim::SimLink link)
    {
        DevicePageSetup setup;
        setup.pageLayoutPath = std::string(kDevicePageTable[static_cast<size_t>(tabRow)].pageLayout);
        setup.owner = &owner_;
        setup.page = &page;
        setup.profileName = test::kTestProfile;
        ConfigureDevicePage(device, tabRow, setup);
        CommandChannel& channel = device.Channel();
        channel.SetTimeouts(500, 500);
        const bool receiver = link == sim::SimLink::Receiver;
        // The receiver-linked mouse opens the receiver side of its channel, and every other device
        // opens its wired side.
        HidDevice& hid = receiver ? channel.ReceiverLink() : channel.WiredLink();
        // ASSERT_TRUE inside a helper only returns from Configure, not from SetUp; the fatal
        // failure is still recorded.
        ASSERT_TRUE(hid.Open(sim.CommandPath(link), true, true, true, false));
        channel.SetLinkMode(receiver ? CommandChannel::kLinkTypeReceiver : 1);
        channel.SetConnected(true);
    }

    std::vector<ParsedPacket> Send(uint32_t device, uint32_t id, const std::vector<uint8_t>& payload = {})
    {
        hub_->Receive(1, ClientPacket(device, id, payload));
        // Output that does not split cleanly becomes an empty list, so the test sees no packets
        // instead of a crash here.
        return SplitPackets(hub_->TakeOutput(1)).value_or(std::vector<ParsedPacket>{});
    }
    ParsedController Controller(uint32_t index, uint32_t version = 5)
    {
        // If there is no answer, an empty block is read. The reader rejects it, both EXPECTs fail,
        // and a default ParsedController is returned.
        const auto answer = Send(index, 1, Bytes().u32(version).data);
        EXPECT_EQ(answer.size(), 1u);
        auto parsed = ReadControllerBlock(answer.empty() ? std::vector<uint8_t>{} : answer[0].payload, version);
        EXPECT_TRUE(parsed);
        return parsed.value_or(ParsedController{});
    }
    static int ModeNamed(const ParsedController& c, const std::string& name)
    {
        for (size_t i = 0; i < c.modes.size(); ++i)
            if (c.modes[i].name == name)
                return static_cast<int>(i);
        return -1;
    }
    std::vector<uint8_t> Frame(const std::vector<Rgb>& colours)
    {
        Bytes b;
        // The size counts itself: 4 + 2 + 4 per colour, so two colours give 14, followed by a u16
        // count and four bytes per colour.
        b.u32(static_cast<uint32_t>(6 + 4 * colours.size())).u16(static_cast<uint16_t>(colours.size()));
        for (const Rgb& c : colours)
            b.rgb(c.red, c.green, c.blue);
        return b.data;
    }
    /// What the stream carries of a colour: each channel × 255 ÷ 256, as the preview stream sends.
    static uint8_t Streamed(uint8_t channel) { return static_cast<uint8_t>(channel * 255 / 256); }

    // Members are built in declaration order: backend_ and the simulators come before the devices
    // that take backend_ by reference, and home_ comes first so it is destroyed last.
    test::DataHome home_;
    sim::SimHidBackend backend_;
    std::shared_ptr<sim::SimKeyboard> keyboardSim_;
    std::shared_ptr<sim::SimMouse> mouseSim_;
    std::shared_ptr<sim::SimMousePad> padSim_;
    std::shared_ptr<sim::SimHeadset> headsetSim_;
    test::RecordingOwner owner_;
    test::RecordingPadPage keyboardPage_, mousePage_, padPage_, headsetPage_;
    CBrevantoKeyboardDevice keyboard_{backend_};
    CBrevantoMouseDevice mouse_{backend_};
    CBrevantoMousePadDevice pad_{backend_};
    CBrevantoHS6533Device headset_{backend_};
    sim::ManualDispatcher ui_;
    std::unique_ptr<DeviceSdkSource> source_;
    std::unique_ptr<sdk::SdkHub> hub_;
    // Each entry pairs the device the source named with the program string it passed.
    std::vector<std::pair<CBrevantoUSBDevice*, std::string>> control_;
};

} // namespace t47::sdkdevices
