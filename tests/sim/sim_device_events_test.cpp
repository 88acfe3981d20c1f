// What the emulated devices do on their own: on-device buttons that change their state and tell
// the host on the notification collection, a wireless device that sleeps behind its receiver,
// and the power status that follows battery level and cable.

#include "SimDeviceFixture.h"

#include <functional>

namespace t47::test {
namespace {

using sim::SimLink;

// One button test: a name for the trace output, a factory that plugs its device into the given
// backend and fills in the press function, and the usage the first notification must carry.
struct ButtonCase
{
    const char* name;
    // The factory returns the device as a plain peripheral pointer so keyboards, mice, pads and
    // headsets fit in one array, and it hands the press back through the reference.
    std::function<std::shared_ptr<sim::SimPeripheral>(sim::SimHidBackend&, std::function<void()>&)>
        plugAndPress;
    uint16_t usage;
};

// Returns the device unchanged, and sets press to call button on it.
template <typename Device>
std::shared_ptr<sim::SimPeripheral> Keep(std::shared_ptr<Device> device, std::function<void()>& press,
                                         std::function<void(Device&)> button)
{
    // The lambda holds its own copy of the shared pointer, so press keeps the device alive even
    // after the returned pointer is dropped.
    press = [device, button] { button(*device); };
    return device;
}

TEST(SimDeviceButtons, EachButtonSendsItsUsageThenTheRelease)
{
    const ButtonCase cases[] = {
        {"keyboard profile key",
         [](auto& b, auto& press) {
             // Device is named explicitly because a generic lambda is not a std::function, so
             // Device could not be deduced from it; once Device is given, the lambda simply
             // converts.
             return Keep<sim::SimKeyboard>(sim::PlugKeyboard(b), press, [](auto& k) { k.PressProfileKey(); });
         },
         0x0401},
        {"keyboard brightness key",
         [](auto& b, auto& press) {
             return Keep<sim::SimKeyboard>(sim::PlugKeyboard(b), press,
                                           [](auto& k) { k.PressBrightnessKey(); });
         },
         0x0402},
        {"mouse profile button",
         [](auto& b, auto& press) {
             return Keep<sim::SimMouse>(sim::PlugMouse(b), press, [](auto& m) { m.PressProfileButton(); });
         },
         0x1001},
        {"mouse DPI button",
         [](auto& b, auto& press) {
             return Keep<sim::SimMouse>(sim::PlugMouse(b), press, [](auto& m) { m.PressDpiButton(); });
         },
         0x1120},
        {"pad light button",
         [](auto& b, auto& press) {
             return Keep<sim::SimMousePad>(sim::PlugMousePad(b), press,
                                           [](auto& p) { p.PressLightButton(); });
         },
         0x0401},
        {"headset light button",
         [](auto& b, auto& press) {
             return Keep<sim::SimHeadset>(sim::PlugHeadset(b), press, [](auto& h) { h.PressLightButton(); });
         },
         0x0401},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh backend per case, so no case sees another case's nodes.
        sim::SimHidBackend backend;
        std::function<void()> press;
        auto device = c.plugAndPress(backend, press);
        HidDevice notifications(backend);
        ASSERT_TRUE(notifications.Open(device->NotificationPath(SimLink::Cable), true, true, true, false));
        EXPECT_EQ(notifications.Caps().usagePage, 0x0C);

        press();
        EXPECT_EQ(ReadFirstUsage(notifications, 1000), c.usage);
        // Each press sends two reports, its usage and then a report with usage 0, each within 1000
        // ms.
        EXPECT_EQ(ReadFirstUsage(notifications, 1000), 0); // the release
    }
}

using SimDeviceEvents = SimDeviceFixture;

TEST_F(SimDeviceEvents, ButtonsChangeTheStateTheHostReadsNext)
{
    auto keyboard = sim::PlugKeyboard(backend_);
    Connect(*keyboard, SimLink::Cable);
    // The profile key returns the new slot, here 1, and the settings read at offset 0 shows the
    // same number.
    EXPECT_EQ(keyboard->PressProfileKey(), 1);
    EXPECT_EQ(ReadSettings(1, 0), std::vector<uint8_t>{1});
    // The brightness key acts only on the active slot: the read for slot 1 has changed, the read
    // for slot 0 has not.
    EXPECT_EQ(keyboard->PressBrightnessKey(), 0); // slot 1 was at 4: wraps to 0
    EXPECT_EQ(ReadSettings(26, 25)[2], 0);
    EXPECT_EQ(ReadSettings(26, 0)[2], 4); // slot 0 keeps its brightness

    auto mouse = sim::PlugMouse(backend_);
    // The channel's wired link is still open on the keyboard, so it is closed before the mouse is
    // connected.
    channel_.WiredLink().Close();
    Connect(*mouse, SimLink::Cable);
    EXPECT_EQ(mouse->PressProfileButton(), 1);
    // The DPI button returns the new stage of slot 1, starting from stage 1: the first press gives
    // 2, which the settings read shows at index 12.
    EXPECT_EQ(mouse->PressDpiButton(), 2);
    EXPECT_EQ(ReadSettings(1, 0), std::vector<uint8_t>{1});
    EXPECT_EQ(ReadSettings(71, 128)[12], 2);

    // A disabled stage is passed over.
    std::vector<uint8_t> off = {0};
    // 128 + 14 + 3 × 9 = 169; after a zero is written there, the press that would reach stage 3
    // lands on 4 instead.
    ASSERT_EQ(channel_.WriteSettings(off.data(), 1, 128 + 14 + 3 * 9), kResultSuccess);
    EXPECT_EQ(mouse->PressDpiButton(), 4);
    // After stage 4 the next press wraps to 0.
    EXPECT_EQ(mouse->PressDpiButton(), 0);
}

TEST_F(SimDeviceEvents, MouseReportsThroughItsReceiverOnlyWithoutCable)
{
    auto mouse = sim::PlugMouse(backend_, sim::PlugWith::Receiver);
    OpenNotifications(*mouse, SimLink::Receiver);
    mouse->PressProfileButton();
    EXPECT_EQ(NextNotification(), 0x1001);
    EXPECT_EQ(NextNotification(), 0);

    mouse->PlugCable();
    // This press is not heard on the receiver, but it still moves slot 1 from stage 1 to 2.
    mouse->PressDpiButton();
    EXPECT_EQ(NextNotification(kNothingComesMs), std::nullopt);
    notifications_.Close();
    OpenNotifications(*mouse, SimLink::Cable);
    mouse->PressDpiButton();
    // The earlier unheard press already reached stage 2, so this one reaches stage 3.
    EXPECT_EQ(NextNotification(), 0x1131); // stage 3 of slot 1
}

TEST_F(SimDeviceEvents, SleepingMouseIsUnreachableBehindItsReceiverUntilItWakes)
{
    auto mouse = sim::PlugMouse(backend_, sim::PlugWith::Receiver);
    Connect(*mouse, SimLink::Receiver);
    OpenNotifications(*mouse, SimLink::Receiver);
    // One zeroed buffer is used for both device info reads.
    uint8_t info[CommandChannel::kDeviceInfoSize] = {};
    ASSERT_TRUE(channel_.QueryLink());

    mouse->Sleep();
    EXPECT_FALSE(channel_.QueryLink());
    EXPECT_EQ(channel_.ReadDeviceInfo(info), kResultNoDevice);
    // While asleep, the device refuses to send, and its notification collection stays silent for
    // the whole wait.
    EXPECT_FALSE(mouse->SendNotification(0x0401));
    EXPECT_EQ(NextNotification(kNothingComesMs), std::nullopt);

    mouse->Wake();
    EXPECT_TRUE(channel_.QueryLink());
    EXPECT_EQ(channel_.ReadDeviceInfo(info), kResultSuccess);
    EXPECT_EQ(info[11], 50);

    // A button press wakes it.
    mouse->Sleep();
    // A press is enough to wake it; no Wake call is needed, and the press is both delivered and
    // followed by a live link.
    mouse->PressProfileButton();
    EXPECT_FALSE(mouse->Asleep());
    EXPECT_EQ(NextNotification(), 0x1001);
    EXPECT_TRUE(channel_.QueryLink());
}

TEST_F(SimDeviceEvents, PowerStatusFollowsBatteryAndCable)
{
    auto mouse = sim::PlugMouse(backend_, sim::PlugWith::Receiver);
    Connect(*mouse, SimLink::Receiver);
    mouse->SetBatteryLevel(42);
    // Byte 0 is the level; byte 1 is 2 on battery, 1 while charging and 0 when full; byte 3 is 1
    // over the receiver and 0 by cable.
    EXPECT_EQ(PowerStatus(), (std::vector<uint8_t>{42, 2, 0, 1, 0, 0})); // on battery, over the air
    mouse->PlugCable();
    EXPECT_EQ(PowerStatus(), (std::vector<uint8_t>{42, 1, 0, 0, 0, 0})); // charging by cable
    // 130 is clamped to 100, and a full battery on the cable reads 0 in byte 1.
    mouse->SetBatteryLevel(130);
    EXPECT_EQ(PowerStatus(), (std::vector<uint8_t>{100, 0, 0, 0, 0, 0})); // full
    mouse->UnplugCable();
    EXPECT_EQ(PowerStatus(), (std::vector<uint8_t>{100, 2, 0, 1, 0, 0}));
}

TEST_F(SimDeviceEvents, KeyboardBehindItsReceiverSleepsToo)
{
    auto keyboard = sim::PlugKeyboard(backend_, sim::PlugWith::CableAndReceiver);
    Connect(*keyboard, SimLink::Receiver);
    keyboard->Sleep();
    EXPECT_FALSE(channel_.QueryLink());
    EXPECT_EQ(channel_.BeginTransfer(), kResultNoDevice);
    // Its cable still answers.
    CommandChannel wired(backend_);
    // A second channel on the same backend opens the cable path, so the sleep blocks only the
    // receiver link.
    ASSERT_TRUE(wired.WiredLink().Open(keyboard->CommandPath(SimLink::Cable), true, true, true, false));
    wired.SetLinkMode(1);
    wired.SetConnected(true);
    EXPECT_EQ(wired.BeginTransfer(), kResultSuccess);
}

TEST_F(SimDeviceEvents, DemoMouseAnswersThroughItsReceiverOnBattery)
{
    const sim::DemoDevices demo = sim::PlugDemoDevices(backend_);
    Connect(*demo.mouse, SimLink::Receiver);
    EXPECT_TRUE(channel_.QueryLink());
    const std::vector<uint8_t> status = PowerStatus();
    // These are the same battery and over-the-air values the power status test expects.
    EXPECT_EQ(status[1], 2);
    EXPECT_EQ(status[3], 1);
    demo.mouse->Sleep();
    EXPECT_FALSE(channel_.QueryLink());
}

} // namespace
} // namespace t47::test
