// Our devices as controllers, against the emulated devices: what a lighting program is shown of
// each kind, and what each of its packets does to the devices, through the hub as the server
// runs it.

#include "SdkDesk.h"
#include "devices/KeyboardSettingsBlock.h"
#include "sdk/SdkWire.h"

namespace t47::sdkdevices {
namespace {

// Walks all four controllers at protocol versions 0 to 5 and checks that each parses back with its
// kind, its LED count, one zone covering every LED, and Direct last among its modes where it has
// one.
TEST_F(Desk, EveryKindIsAControllerThatParsesBackAtEveryVersion)
{
    // A count request (device 0, id 0) must report four controllers before the loop below relies
    // on indexes 0 to 3.
    ASSERT_EQ(Send(0, 0).at(0).payload, Bytes().u32(4).data);
    // One row per controller index, in the hub's order: keyboard, mouse, pad and headset, the
    // indexes the later tests use.
    struct Expected
    {
        int32_t type;
        size_t leds;
        bool direct;
        std::string firstLed;
    };
    // The mouse alone has no Direct mode. The keyboard's first LED is named after its key, while
    // the others use numbered LED names.
    const Expected expected[] = {{5, 112, true, "Key: M1"}, {6, 6, false, "LED 1"}, {7, 15, true, "LED 1"}, {8, 13, true, "LED 1"}};
    for (uint32_t index = 0; index < 4; ++index) {
        // The controller block's layout grows with the version, so every version from 0 to 5 must
        // parse back to the same content.
        for (uint32_t version = 0; version <= 5; ++version) {
            const ParsedController c = Controller(index, version);
            const Expected& e = expected[index];
            EXPECT_EQ(c.type, e.type) << index;
            ASSERT_EQ(c.leds.size(), e.leds) << index;
            EXPECT_EQ(c.leds[0].first, e.firstLed);
            EXPECT_EQ(c.colours.size(), e.leds);
            ASSERT_EQ(c.zones.size(), 1u);
            EXPECT_EQ(c.zones[0].ledsCount, e.leds);
            // ModeNamed gives a negative index when no mode has that name, so ">= 0" tests whether
            // the mode is there.
            EXPECT_EQ(ModeNamed(c, "Direct") >= 0, e.direct) << index;
            if (e.direct) {
                // Direct is appended after the device's own effects, so its index is the size
                // minus one.
                EXPECT_EQ(ModeNamed(c, "Direct"), static_cast<int>(c.modes.size()) - 1) << "Direct comes last";
            }
            EXPECT_GE(ModeNamed(c, "Static"), 0) << index;
            EXPECT_FALSE(c.location.empty());
            EXPECT_TRUE(c.serial.empty()) << "the devices report none";
            // The vendor string is only in the block from version 1, so version 0 parses without
            // it and is not checked.
            if (version >= 1) {
                EXPECT_EQ(c.vendor, "Brevanto");
            }
        }
    }
}

// The keyboard's single zone is a matrix (type 2) six rows high, whose cells hold LED indexes or
// kNoLed for empty places.
TEST_F(Desk, TheKeyboardMatrixIsThePicturesLayout)
{
    const ParsedController c = Controller(0);
    const ParsedZone& zone = c.zones.at(0);
    EXPECT_EQ(zone.type, 2);
    EXPECT_EQ(zone.name, "Keyboard");
    EXPECT_EQ(zone.height, 6u);
    // Counts how often each LED index appears in the matrix. Any index out of range throws in
    // at(), so every entry must end at exactly one.
    std::vector<int> seen(c.leds.size(), 0);
    for (uint32_t cell : zone.matrix)
        if (cell != sdk::kNoLed)
            ++seen.at(cell);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(c.leds.size())) << "every key once";
    // Cells are stored row by row, so row r, column c sits at r * width + c; with a width of 10,
    // row 1, column 3 is cell 13. An empty cell gives "-", which never matches a key name.
    auto at = [&](uint32_t row, uint32_t column) {
        const uint32_t led = zone.matrix.at(row * zone.width + column);
        return led == sdk::kNoLed ? std::string("-") : c.leds.at(led).first;
    };
    auto columnOf = [&](const std::string& name, uint32_t row) {
        for (uint32_t column = 0; column < zone.width; ++column)
            if (at(row, column) == name)
                return static_cast<int>(column);
        return -1;
    };
    // Checked first because a missing key gives -1, which would let the ordering checks below
    // pass.
    EXPECT_GE(columnOf("Key: Esc", 0), 0) << "Esc on the top row";
    EXPECT_LT(columnOf("Key: Esc", 0), columnOf("Key: F1", 0));
    EXPECT_LT(columnOf("Key: F1", 0), columnOf("Key: F12", 0));
}

// Each mode carries the flags and ranges of the controls the panel shows for that effect.
TEST_F(Desk, ModesCarryThePanelsControlsForEachEffect)
{
    const ParsedController keyboard = Controller(0);
    const ParsedMode& stat = keyboard.modes.at(static_cast<size_t>(ModeNamed(keyboard, "Static")));
    EXPECT_EQ(stat.value, 5);
    EXPECT_NE(stat.flags & sdk::modeflag::kHasBrightness, 0u);
    EXPECT_EQ(stat.flags & sdk::modeflag::kHasSpeed, 0u) << "static has no speed on the panel";
    EXPECT_NE(stat.flags & sdk::modeflag::kHasModeSpecificColor, 0u);
    EXPECT_EQ(stat.brightnessMax, 4u);
    const ParsedMode& wave = keyboard.modes.at(static_cast<size_t>(ModeNamed(keyboard, "Wave")));
    EXPECT_NE(wave.flags & sdk::modeflag::kHasSpeed, 0u);
    EXPECT_NE(wave.flags & sdk::modeflag::kHasDirectionLR, 0u);
    EXPECT_EQ(wave.speedMax, 4u);
    const ParsedMode& off = keyboard.modes.at(static_cast<size_t>(ModeNamed(keyboard, "Off")));
    // Off offers no controls: its flags are manual save and nothing else.
    EXPECT_EQ(off.flags, sdk::modeflag::kManualSave);
    const ParsedController mouse = Controller(1);
    EXPECT_EQ(mouse.modes.size(), 9u) << "the mouse's nine shown effects, no Direct over the receiver";
}

TEST_F(Desk, DirectFramesReachTheKeyboardThroughTheStream)
{
    std::vector<Rgb> colours(112);
    colours[5] = {200, 100, 50}; // Esc, catalogue key 0
    colours[6] = {255, 255, 255}; // F1, catalogue key 1
    // Id 1050 is the per-LED update. The first one takes Direct mode for the client and holds the
    // keyboard's own preview.
    Send(0, 1050, Frame(colours));
    EXPECT_TRUE(keyboard_.Channel().PreviewHold()) << "the keyboard's own preview stops";
    const auto firmware = keyboardSim_->Firmware();
    // The firmware stream is written asynchronously, so the check polls. Key 0's three channels
    // land at stream bytes 0 to 2 and key 1's red at byte 3, each through Streamed.
    EXPECT_TRUE(Eventually([&] {
        const auto stream = firmware->Memory().lightStream;
        return stream[0] == Streamed(200) && stream[1] == Streamed(100) && stream[2] == Streamed(50) &&
               stream[3] == Streamed(255);
    }));
    EXPECT_EQ(keyboard_.GetPreviewColour(0), (LightColor{200, 100, 50, 255})) << "the picture shows the client's colours";
    // The change of owner is posted to the UI thread, so control_ records it only after the
    // pending work has run.
    ui_.RunPending();
    ASSERT_FALSE(control_.empty());
    EXPECT_EQ(control_.back(), (std::pair<CBrevantoUSBDevice*, std::string>{&keyboard_, "desk"}));
    EXPECT_EQ(source_->DirectOwner(&keyboard_), "desk");
    // While the keyboard is held, its controller reports Direct as the active mode.
    EXPECT_EQ(Controller(0).activeMode, ModeNamed(Controller(0), "Direct"));
}

TEST_F(Desk, TheLastDirectClientGoingGivesTheKeyboardItsEffectBack)
{
    Send(0, 1100); // custom mode
    ASSERT_TRUE(keyboard_.Channel().PreviewHold());
    // Client 1 was the only client holding the keyboard, so removing it releases the preview hold
    // at once.
    hub_->RemoveClient(1);
    EXPECT_FALSE(keyboard_.Channel().PreviewHold());
    // Requests are cleared before the UI work runs, so the check below sees only what the release
    // wrote.
    keyboardSim_->Firmware()->ClearRequests();
    ui_.RunPending();
    // An empty owner marks the keyboard as back on its own effect.
    EXPECT_EQ(control_.back(), (std::pair<CBrevantoUSBDevice*, std::string>{&keyboard_, ""}));
    EXPECT_EQ(source_->DirectOwner(&keyboard_), "");
    const auto requests = keyboardSim_->Firmware()->Requests();
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const CommandPacket& p) {
        return p.CommandCode() == static_cast<uint8_t>(Command::WriteSettings);
    })) << "its own effect is written to it again";
}

TEST_F(Desk, PadAndHeadsetFramesReachTheirLeds)
{
    // LED 14 is the last of the pad's 15. At three bytes per LED its colour lands at stream bytes
    // 42 to 44.
    std::vector<Rgb> pad(15);
    pad[14] = {10, 20, 30};
    Send(2, 1050, Frame(pad));
    EXPECT_TRUE(Eventually([&] {
        const auto stream = padSim_->Firmware()->Memory().lightStream;
        return stream[42] == Streamed(10) && stream[43] == Streamed(20) && stream[44] == Streamed(30);
    }));
    // Earlier reports are cleared, so the count below counts only reports caused by this frame.
    headsetSim_->ClearHostLightReports();
    std::vector<Rgb> headset(13, {0, 0, 0});
    headset[0] = {100, 0, 0};
    Send(3, 1050, Frame(headset));
    // The headset gets host light reports rather than a stream, so the check waits for any report
    // to arrive.
    EXPECT_TRUE(Eventually([&] { return headsetSim_->HostLightReportCount() > 0; }));
    EXPECT_EQ(headset_.GetPreviewColour(0), (LightColor{100, 0, 0, 255}));
}

TEST_F(Desk, UpdateModeWritesTheEffectAndSaveModeKeepsItInTheProfile)
{
    mouse_.ReloadProfile(); // first contact loads the active profile (and writes it when new)
    const std::filesystem::path file = mouse_.GetProfileFilePath();
    ASSERT_TRUE(std::filesystem::exists(file));
    // Re-reads the profile file, so the file before and after each packet can be compared as text.
    auto contents = [&] { return readjsonFile(file).toStyledString(); };
    const std::string saved = contents();
    // Read at version 3, the same version the client agrees below, so the mode block built from it
    // has the layout the hub expects.
    const ParsedController mouse = Controller(1, 3);
    const int breathing = ModeNamed(mouse, "Breathing");
    ASSERT_GE(breathing, 0);
    ParsedMode mode = mouse.modes[static_cast<size_t>(breathing)];
    mode.brightness = 1;
    mode.speed = 3;
    mode.colorMode = 2;
    mode.colours = {0x0000FF}; // red
    // Id 40 agrees protocol 3 for client 1, so the hub reads the update's mode block at that
    // version.
    Send(0, 40, Bytes().u32(3).data);
    const auto settingsBefore = mouseSim_->Firmware()->Memory().settings;
    // Id 1101 updates the mode without saving. The device change is queued for the UI thread and
    // runs only in RunPending.
    Send(1, 1101, ModePayload(static_cast<uint32_t>(breathing), mode, 3));
    EXPECT_EQ(ui_.RunPending(), 1) << "the device is changed on the UI thread";
    const LightSetting light = mouse_.CurrentLight();
    EXPECT_EQ(light.mode, mode.value);
    EXPECT_EQ(light.brightness, 1);
    EXPECT_EQ(light.speed, 3);
    // 0x0000FF comes out as full red, so the low byte of a packed colour is the red channel.
    EXPECT_EQ(light.red, 255);
    EXPECT_EQ(light.green, 0);
    EXPECT_NE(mouseSim_->Firmware()->Memory().settings, settingsBefore) << "written to the mouse";
    EXPECT_EQ(contents(), saved) << "an update is not saved";
    EXPECT_EQ(Controller(1).activeMode, breathing);

    // Id 1102 is the saving variant. With the same payload, the profile file now records the
    // mode's value as SelectItem.
    Send(1, 1102, ModePayload(static_cast<uint32_t>(breathing), mode, 3));
    ui_.RunPending();
    EXPECT_NE(contents(), saved) << "a save is";
    EXPECT_NE(contents().find("\"SelectItem\" : " + std::to_string(mode.value)), std::string::npos) << contents();
}

TEST_F(Desk, AKeyboardEffectFromAClientEndsDirectModeAndReachesTheDevice)
{
    // Custom mode first, so the effect update below has a hold to end.
    Send(0, 1100);
    const ParsedController keyboard = Controller(0, 5);
    const int breathing = ModeNamed(keyboard, "Breathing");
    ParsedMode mode = keyboard.modes[static_cast<size_t>(breathing)];
    mode.speed = 1;
    // The hold ends as soon as the packet is handled, before any UI work runs.
    Send(0, 1101, ModePayload(static_cast<uint32_t>(breathing), mode, 5));
    EXPECT_FALSE(keyboard_.Channel().PreviewHold());
    ui_.RunPending();
    const auto settings = keyboardSim_->Firmware()->Memory().settings;
    EXPECT_EQ(settings[kbblock::kMode], 6) << "the shipped code of breathing";
    // The firmware counts speed down from 4, so client speed 1 is stored as 3.
    EXPECT_EQ(settings[kbblock::kSpeed], 4 - 1);
}

TEST_F(Desk, DevicesGoingAwayAreToldAndLeaveDirectMode)
{
    int changes = 0;
    // Counts change notifications, to check that only a real change in the list reports one.
    source_->SetChangeListener([&] { ++changes; });
    Send(2, 1100);
    ASSERT_TRUE(pad_.Channel().PreviewHold());
    // Dropping the pad while a client holds it in Direct mode releases the hold.
    source_->SetDevices({&keyboard_, &mouse_, &headset_});
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(pad_.Channel().PreviewHold());
    // The same list again is no change, so no notification follows.
    source_->SetDevices({&keyboard_, &mouse_, &headset_});
    EXPECT_EQ(changes, 1) << "nothing changed";
    source_->SetDevices({&keyboard_, &mouse_, &pad_, &headset_});
    EXPECT_EQ(changes, 2);
    // Controllers are indexed in the order of the list given, so the pad returns as index 2 with
    // its type 7.
    EXPECT_EQ(Controller(2).type, 7) << "the pad is listed again, after the mouse";
}

} // namespace
} // namespace t47::sdkdevices
