/*
 * Tests the shared device base class against a simulated command device. The fixture plugs a
 * simulated HID device into the simulated backend and drives the device's clock from `now_`, so
 * time moves only when a test moves it. `Configure` builds the page the way page creation does,
 * and `ConnectWired` opens the wired link to the plugged device. Each test calls device methods,
 * then checks what the recording page, power view and owner received and which packets reached the
 * simulated firmware. `Configure` has to run before anything that needs zones or buttons, and
 * `ConnectWired` before anything that streams.
 */
#include "DeviceFakes.h"

#include "sim/SimCommandDevice.h"

#include <gtest/gtest.h>

namespace t47::test {
namespace {

// `backend_` is declared before `plugged_` and `device_`, so it is built before both of the
// members that take it.
class DeviceBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Default plug options; the returned handle supplies the command path for `ConnectWired`
        // and the firmware whose request log `StreamPackets` reads.
        plugged_ = sim::PlugCommandDevice(backend_, {});
        // The clock reads `now_` on every call, so adding to `now_` advances the device's time
        // without any waiting.
        device_.SetClock([this] { return now_; });
    }

    /// Page set up as page creation does it, with the given zones and picture buttons.
    void Configure(int zones, int elements, std::vector<std::string> buttons, int kind = 3)
    {
        // The buttons must be on the page before `InitPage`, which binds them by name to key and
        // light indices.
        page_.buttons = std::move(buttons);
        // Without a layout path, `InitPage` leaves the page with no zones and no preview elements,
        // as `PageWithoutLayoutHasNoZonesAndSendsNothing` shows.
        device_.SetPageLayoutPath("XML\\DeviceXml\\test.xml");
        device_.SetOwner(&owner_);
        device_.SetPageView(&page_);
        device_.SetPreviewElementCount(elements);
        device_.SetLightZoneCount(zones);
        device_.SetPowerView(&power_);
        DeviceEntry identity;
        // The default kind 3 gets no host-lighting announcement, while kind 1 does (see
        // `HostLightingIsAnnouncedToKeyboardsOnly`).
        identity.kindCode = static_cast<uint16_t>(kind);
        device_.SetIdentity(identity);
        // `InitPage` comes last so that it sees every count, view and the identity set above.
        device_.InitPage();
    }

    void ConnectWired()
    {
        ASSERT_TRUE(device_.Channel().WiredLink().Open(plugged_.commandPath, true, true, true, false));
        // Link mode 1 streams frames; switching to `CommandChannel::kLinkTypeReceiver` stops
        // sending even though painting continues.
        device_.Channel().SetLinkMode(1);
        // The connected flag matters to streaming: clearing it and setting it again makes the
        // device send its held frame once more.
        device_.Channel().SetConnected(true);
    }

    size_t StreamPackets() const
    {
        size_t count = 0;
        for (const CommandPacket& p : plugged_.firmware->Requests())
            count += p.CommandCode() == static_cast<uint8_t>(Command::StreamLightData);
        return count;
    }

    sim::SimHidBackend backend_;
    sim::PluggedDevice plugged_;
    CBrevantoUSBDevice device_{backend_};
    RecordingPage page_;
    RecordingPower power_;
    RecordingOwner owner_;
    // Milliseconds. Tests that need a different start install their own clock.
    int64_t now_ = 10000;
};

TEST_F(DeviceBase, PictureButtonsBindByNameWithinTheirLists)
{
    // With 6 zones and 7 elements, `key_0` and `KEY_6` bind regardless of case, and `key_7` is
    // past element 6. `light_0` and `Light_5` bind, `light_7` is past zone 5, and `other` and
    // `light_x` match neither list.
    Configure(6, 7, {"key_0", "KEY_6", "key_7", "light_0", "Light_5", "light_7", "other", "light_x"});
    EXPECT_TRUE(device_.KeyButtonBound(0));
    EXPECT_TRUE(device_.KeyButtonBound(6));
    EXPECT_FALSE(device_.KeyButtonBound(7));
    EXPECT_TRUE(device_.LightButtonBound(0));
    EXPECT_TRUE(device_.LightButtonBound(5));
    EXPECT_FALSE(device_.LightButtonBound(7)) << "light_7 on a device with 6 zones is ignored";
    // `InitPage` painted exactly the two bound light buttons, zones 0 and 5.
    ASSERT_EQ(page_.painted.size(), 2u);
    EXPECT_EQ(page_.painted[5], (LightColor{255, 255, 255, 255}));
}

// No `Configure`, so no layout path: the counts of 7 and 6 set here are dropped to zero by
// `InitPage`.
TEST_F(DeviceBase, PageWithoutLayoutHasNoZonesAndSendsNothing)
{
    device_.SetPageView(&page_);
    device_.SetPreviewElementCount(7);
    device_.SetLightZoneCount(6);
    device_.InitPage();
    EXPECT_EQ(device_.LightZoneCount(), 0);
    EXPECT_EQ(device_.PreviewElementCount(), 0);
    ConnectWired();
    device_.PaintPreview();
    device_.StreamHostLight();
    EXPECT_EQ(StreamPackets(), 0u);
    EXPECT_TRUE(page_.painted.empty());
}

TEST_F(DeviceBase, PaintPreviewPaintsAndStreamsOnlyAsAllowed)
{
    // There are 15 zones, and only zones 0 to 2 have picture buttons.
    Configure(15, 0, {"light_0", "light_1", "light_2"});
    ConnectWired();
    page_.painted.clear();
    // Zone 2 has a button but is hidden, so only zones 0 and 1 can be painted.
    page_.hiddenZones = {2};
    device_.SetPreviewColour(0, {200, 100, 50, 128});
    device_.SetPreviewColour(1, {255, 255, 255, 255});

    // With host lighting off, neither painting nor streaming does anything.
    device_.SetHostLighting(false);
    device_.PaintPreview();
    EXPECT_FALSE(device_.StreamsHostLight());
    device_.StreamHostLight();
    EXPECT_TRUE(page_.painted.empty());
    EXPECT_EQ(StreamPackets(), 0u);

    device_.SetHostLighting(true);
    EXPECT_EQ(device_.PaintPreview(), 0);
    EXPECT_EQ(page_.painted.size(), 2u) << "hidden and unbound buttons are not painted";
    EXPECT_EQ(page_.painted[0], (LightColor{200, 100, 50, 128}));
    EXPECT_EQ(StreamPackets(), 0u) << "painting the picture sends nothing";
    EXPECT_EQ(device_.StreamHostLight(), 0);
    const auto stream = plugged_.firmware->Memory().lightStream;
    // Each colour channel is scaled by alpha over 256: green is 100 × 128 / 256 = 50.
    EXPECT_EQ(stream[0], 100);  // 200 × 128 / 256
    EXPECT_EQ(stream[1], 50);
    EXPECT_EQ(stream[3], 254);  // 255 × 255 / 256
    // Three bytes per zone: zone 1's red sits at index 3, and 15 zones make the 45 bytes.
    EXPECT_EQ(StreamPackets(), 1u);  // 45 bytes, one wired chunk

    // The device holds the frame it took: the same colours are not sent again, new ones are.
    device_.StreamHostLight();
    EXPECT_EQ(StreamPackets(), 1u);
    device_.SetPreviewColour(1, {0, 0, 255, 255});
    device_.StreamHostLight();
    EXPECT_EQ(StreamPackets(), 2u);
    // Index 5 is zone 1's blue byte, 3 + 2.
    EXPECT_EQ(plugged_.firmware->Memory().lightStream[5], 254);
    // A device that was away has lost it: after reconnecting, the frame goes out again.
    device_.Channel().SetConnected(false);
    device_.Channel().SetConnected(true);
    device_.StreamHostLight();
    EXPECT_EQ(StreamPackets(), 3u);

    // On the receiver link, painting still happens, but a changed colour is not streamed.
    device_.Channel().SetLinkMode(CommandChannel::kLinkTypeReceiver);
    page_.painted.clear();
    device_.PaintPreview();
    device_.SetPreviewColour(1, {0, 255, 0, 255});
    device_.StreamHostLight();
    EXPECT_FALSE(page_.painted.empty()) << "the receiver link still shows the picture";
    EXPECT_EQ(StreamPackets(), 3u) << "but sends nothing";
}

TEST_F(DeviceBase, FailedStreamBacksOffInsteadOfBlocking)
{
    int64_t now = 1000;
    // The lambda captures the local `now` by reference, so this test steps time itself, starting
    // at 1000.
    device_.SetClock([&] { return now; });
    Configure(15, 0, {});
    ConnectWired();
    plugged_.node->InjectFault(sim::Fault::StatusRefused);
    // A refused frame makes `StreamHostLight` return the back-off in ms instead of 0.
    EXPECT_EQ(device_.StreamHostLight(), CBrevantoUSBDevice::kFailedStreamBackoffMs);
    const size_t afterFailure = StreamPackets();
    // One ms short of the back-off, the call returns 0 and sends nothing.
    now += CBrevantoUSBDevice::kFailedStreamBackoffMs - 1;
    EXPECT_EQ(device_.StreamHostLight(), 0);
    EXPECT_EQ(StreamPackets(), afterFailure) << "no frame is tried while the back-off runs";
    // At exactly the back-off, the held frame is tried again and adds one packet.
    now += 1;
    EXPECT_EQ(device_.StreamHostLight(), 0);
    EXPECT_EQ(StreamPackets(), afterFailure + 1) << "then the frame that failed goes out";
}

TEST_F(DeviceBase, HostLightingIsAnnouncedToKeyboardsOnly)
{
    // Kind 3 gets no request when host lighting is switched on.
    Configure(15, 0, {}, 3);
    ConnectWired();
    device_.SetHostLighting(true);
    EXPECT_TRUE(plugged_.firmware->Requests().empty());

    DeviceEntry keyboard;
    keyboard.kindCode = 1;
    device_.SetIdentity(keyboard);
    // For kind 1, switching off sends nothing; only switching on sends `EnterHostLighting`.
    device_.SetHostLighting(false);
    EXPECT_TRUE(plugged_.firmware->Requests().empty());
    device_.SetHostLighting(true);
    ASSERT_EQ(plugged_.firmware->Requests().size(), 1u);
    EXPECT_EQ(plugged_.firmware->Requests()[0].CommandCode(), static_cast<uint8_t>(Command::EnterHostLighting));
}

TEST_F(DeviceBase, PowerStatusShowsTheLinkAndTellsTheOwner)
{
    Configure(6, 7, {});
    ConnectWired();
    plugged_.firmware->EditMemory([](sim::FirmwareMemory& m) {
        // Six status bytes are placed in the firmware's wireless status memory, to be read back by
        // `RefreshPowerStatus`.
        const uint8_t status[] = {85, 1, 0, 7, 42, 3};
        std::copy(std::begin(status), std::end(status), m.wirelessStatus.begin());
    });
    device_.RefreshPowerStatus();
    ASSERT_EQ(power_.statuses.size(), 1u);
    EXPECT_EQ(power_.statuses[0], (std::vector<uint8_t>{85, 1, 0, 0, 42, 3})) << "byte 3 says wired";
    ASSERT_EQ(owner_.messages.size(), 1u);
    // The fifth status byte, 42, reaches the owner as the first message parameter.
    EXPECT_EQ(owner_.messages[0], std::make_tuple(message::kPowerStatus, intptr_t{42}, intptr_t{0}));

    plugged_.node->InjectFault(sim::Fault::NoAnswer);
    // Short timeouts let the read that gets no answer fail quickly; the power view then keeps its
    // single earlier status.
    device_.Channel().SetTimeouts(50, 50);
    device_.RefreshPowerStatus();
    EXPECT_EQ(power_.statuses.size(), 1u) << "a failed read changes nothing";
}

TEST_F(DeviceBase, BreathingColourAdvancesWhenThePhasePassesZero)
{
    Configure(3, 0, {});
    LightSetting breathing;
    breathing.mode = 2;
    breathing.brightness = 4;
    breathing.direction = 1;
    breathing.multiColor = 1;
    device_.SetLight(breathing);
    std::vector<int> indices;
    // 1664 steps. The phase returns to zero every 128 steps, and each time the colour index moves
    // on by 16, wrapping from 176 to 0. Thirteen wraps therefore end on 16.
    for (int step = 0; step < 128 * 13; ++step) {
        device_.PreviewMode2();
        if (device_.Phase() == 0)
            indices.push_back(device_.ColourIndex());
    }
    EXPECT_EQ(indices, (std::vector<int>{16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 0, 16}));
    const LightColor colour = device_.GetPreviewColour(2);
    // Zone 2 takes the wheel colour at the current index.
    EXPECT_EQ(colour.red, ColourWheel[16].red);
    EXPECT_EQ(colour.alpha, 0);  // BreathCurve[0]
}

TEST_F(DeviceBase, FlashTogglesOnItsPeriod)
{
    Configure(2, 0, {});
    LightSetting flash;
    flash.mode = 4;
    flash.brightness = 4;
    flash.red = 255;
    device_.SetLight(flash);
    // `now_` is 10000 when the first flip happens.
    device_.PreviewMode4();  // the first step flips on at once
    EXPECT_TRUE(device_.FlashOn());
    now_ += 5599;
    // 5599 ms after the first flip, still one ms short of the 5600 ms period.
    device_.PreviewMode4();
    EXPECT_TRUE(device_.FlashOn());
    now_ += 1;
    device_.PreviewMode4();
    EXPECT_FALSE(device_.FlashOn()) << "speed 0 flips every 28 × 200 ms";
    // When the flash is off, a zone's colour is all zeros, alpha included.
    EXPECT_EQ(device_.GetPreviewColour(0), LightColor{});

    flash.speed = 4;
    device_.SetLight(flash);
    // The speed changes, and 1400 ms later the flash flips again.
    now_ += 1400;
    device_.PreviewMode4();
    EXPECT_TRUE(device_.FlashOn()) << "speed 4 flips every 7 × 200 ms";
    EXPECT_EQ(device_.GetPreviewColour(1), (LightColor{255, 0, 0, 255}));
}

TEST_F(DeviceBase, FunctionPagesPerType)
{
    // Kind 2. Each case is a function type, the page then shown, and the key page, where -1 means
    // no key page.
    Configure(6, 7, {}, 2);
    struct Case {
        int type, page, keyPage;
    };
    const Case mouse[] = {{2, 0, 1}, {6, 0, 1}, {3, 1, -1}, {8, 1, -1}, {4, 3, -1},
                          {7, 0, 2}, {5, 2, -1}, {1, 0, 0}, {9, 0, 0}};
    for (const Case& c : mouse) {
        device_.ShowFunctionPage(c.type);
        EXPECT_EQ(page_.functionPages.back(), std::make_pair(c.page, c.keyPage)) << "type " << c.type;
        // `GetFunctionPage` returns the type just shown, not the page number.
        EXPECT_EQ(device_.GetFunctionPage(), c.type);
    }
    DeviceEntry pad;
    pad.kindCode = 3;
    device_.SetIdentity(pad);
    device_.ShowFunctionPage(4);
    // Kind 3 shows type 4 as page 0 with key page 2, where kind 2 showed page 3 and no key page.
    EXPECT_EQ(page_.functionPages.back(), std::make_pair(0, 2));
}

TEST_F(DeviceBase, ZoneWaveRotatesAndPrimesLevels)
{
    Configure(6, 7, {});
    device_.SetWaveCell(0, 1);
    device_.SetWaveCell(22, 2);
    // Rotating forward moves each cell up by one index, and cell 22 wraps round to cell 0.
    device_.RotateWave(true);
    EXPECT_EQ(device_.WaveCell(0), 2);
    EXPECT_EQ(device_.WaveCell(1), 1);
    // Two backward rotations take the cells back one step and then one step more. Cell 0's value 2
    // wraps to cell 22 and then moves to cell 21, and cell 1's value 1 ends in cell 22.
    device_.RotateWave(false);
    device_.RotateWave(false);
    EXPECT_EQ(device_.WaveCell(0), 0);
    EXPECT_EQ(device_.WaveCell(21), 2);
    EXPECT_EQ(device_.WaveCell(22), 1);
    device_.SetWaveCell(3, 9);
    // A non-zero cell primes its zone's level to 255, and an empty cell leaves the level at 0.
    device_.PrepareZoneWave();
    EXPECT_EQ(device_.ZoneLevel(3), 255);
    EXPECT_EQ(device_.ZoneLevel(0), 0);
    device_.ResetZoneLevels();
    EXPECT_EQ(device_.ZoneLevel(3), 0);
    // The reset clears the wave cells as well as the levels.
    EXPECT_EQ(device_.WaveCell(22), 0);
}

} // namespace
} // namespace t47::test
