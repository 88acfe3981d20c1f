// The emulated devices enumerate as the supported devices do: identity text, collection
// numbers, usages and report sizes of every collection of every interface.

#include "SimDeviceFixture.h"

#include <functional>

namespace t47::test {
namespace {

// One collection expected at enumeration, with its usage page and usage.
struct CollectionExpectation
{
    std::string identity; // the path after '#'
    uint16_t usagePage;
    uint16_t usage;
};

// One device setup: how to plug it, which link its command and notification paths are taken from,
// every collection in enumeration order, and the identities expected for those two paths.
struct IdentityCase
{
    const char* name;
    std::function<std::shared_ptr<sim::SimPeripheral>(sim::SimHidBackend&)> plug;
    sim::SimLink link;
    std::vector<CollectionExpectation> collections;
    std::string commandIdentity;
    std::string notificationIdentity;
};

/// A boot interface 0, then interface 1 with keyboard, system control, consumer and command.
std::vector<CollectionExpectation> BootAndConfig(const std::string& vidPid, uint16_t bootUsage)
{
    // Five collections: interface 0 alone, then four on interface 1. In every case that uses this
    // list, col04 is the command collection and col03 the notification collection.
    return {
        {vidPid + "&mi_00", 0x01, bootUsage},    {vidPid + "&mi_01&col01", 0x01, 0x06},
        {vidPid + "&mi_01&col02", 0x01, 0x80},   {vidPid + "&mi_01&col03", 0x0C, 0x01},
        {vidPid + "&mi_01&col04", 0xFF1C, 0x92},
    };
}

const std::vector<IdentityCase>& Cases()
{
    // Built once, on the first call. The receiver cases differ from the cable cases only in
    // product id. The headset has a single collection that serves as both command and notification
    // path.
    static const std::vector<IdentityCase> cases = {
        {"keyboard by cable", [](auto& b) { return sim::PlugKeyboard(b); }, sim::SimLink::Cable,
         BootAndConfig("vid_320f&pid_5066", 0x06), "vid_320f&pid_5066&mi_01&col04",
         "vid_320f&pid_5066&mi_01&col03"},
        {"keyboard receiver", [](auto& b) { return sim::PlugKeyboard(b, sim::PlugWith::Receiver); },
         sim::SimLink::Receiver, BootAndConfig("vid_320f&pid_5001", 0x06), "vid_320f&pid_5001&mi_01&col04",
         "vid_320f&pid_5001&mi_01&col03"},
        {"mouse by cable", [](auto& b) { return sim::PlugMouse(b); }, sim::SimLink::Cable,
         BootAndConfig("vid_3938&pid_1253", 0x02), "vid_3938&pid_1253&mi_01&col04",
         "vid_3938&pid_1253&mi_01&col03"},
        {"mouse receiver", [](auto& b) { return sim::PlugMouse(b, sim::PlugWith::Receiver); },
         sim::SimLink::Receiver, BootAndConfig("vid_3938&pid_1254", 0x02), "vid_3938&pid_1254&mi_01&col04",
         "vid_3938&pid_1254&mi_01&col03"},
        {"mouse pad",
         [](auto& b) { return sim::PlugMousePad(b); },
         sim::SimLink::Cable,
         {{"vid_320f&pid_1004&mi_01&col01", 0x01, 0x06},
          {"vid_320f&pid_1004&mi_01&col02", 0x01, 0x80},
          {"vid_320f&pid_1004&mi_01&col03", 0x0C, 0x01},
          {"vid_320f&pid_1004&mi_01&col04", 0xFF1C, 0x92}},
         "vid_320f&pid_1004&mi_01&col04",
         "vid_320f&pid_1004&mi_01&col03"},
        {"headset",
         [](auto& b) { return sim::PlugHeadset(b); },
         sim::SimLink::Cable,
         {{"vid_0c76&pid_1630&mi_03", 0x0C, 0x01}},
         "vid_0c76&pid_1630&mi_03",
         "vid_0c76&pid_1630&mi_03"},
    };
    return cases;
}

std::string IdentityOf(const std::string& path)
{
    // If there is no '#', find returns npos, npos + 1 wraps to 0, and the whole path is returned.
    return path.substr(path.find('#') + 1);
}

TEST(SimDeviceIdentity, EveryCollectionEnumeratesWithItsIdentityAndUsage)
{
    for (const IdentityCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        sim::SimHidBackend backend;
        auto device = c.plug(backend);

        std::vector<std::string> paths;
        ASSERT_TRUE(EnumerateCollectionPaths(backend, paths));
        // Collections are compared by index, so the enumeration order must match the list, not
        // just the count.
        ASSERT_EQ(paths.size(), c.collections.size());
        for (size_t i = 0; i < paths.size(); ++i) {
            const CollectionExpectation& expected = c.collections[i];
            SCOPED_TRACE(paths[i]);
            EXPECT_EQ(IdentityOf(paths[i]), expected.identity);
            HidDevice hid(backend);
            ASSERT_TRUE(hid.Open(paths[i], true, false, true, false));
            EXPECT_EQ(hid.Caps().usagePage, expected.usagePage);
            EXPECT_EQ(hid.Caps().usage, expected.usage);
            // The ids the device reports must agree with the ids parsed from its path text.
            EXPECT_EQ(hid.Attributes().vendorId, HidDevice::ParseVendorId(paths[i]));
            EXPECT_EQ(hid.Attributes().productId, HidDevice::ParseProductId(paths[i]));
        }

        EXPECT_EQ(IdentityOf(device->CommandPath(c.link)), c.commandIdentity);
        EXPECT_EQ(IdentityOf(device->NotificationPath(c.link)), c.notificationIdentity);
        HidDevice command(backend);
        ASSERT_TRUE(command.Open(device->CommandPath(c.link), true, true, true, false));
        // Command collections use 64-byte reports in both directions.
        EXPECT_EQ(command.Caps().inputReportByteLength, 64);
        EXPECT_EQ(command.Caps().outputReportByteLength, 64);
    }
}

TEST(SimDeviceIdentity, UnpluggingACableOrReceiverRemovesOnlyItsCollections)
{
    sim::SimHidBackend backend;
    auto mouse = sim::PlugMouse(backend, sim::PlugWith::CableAndReceiver);
    // Both paths are taken before anything is unplugged; the cable path is used later to show that
    // it no longer opens.
    const std::string cablePath = mouse->CommandPath(sim::SimLink::Cable);
    const std::string receiverPath = mouse->CommandPath(sim::SimLink::Receiver);
    auto listed = [&] {
        std::vector<std::string> paths;
        EnumerateCollectionPaths(backend, paths);
        return paths;
    };
    // Five collections through the cable plus five through the receiver.
    EXPECT_EQ(listed().size(), 10u);

    mouse->UnplugCable();
    EXPECT_FALSE(mouse->CablePlugged());
    // An unplugged link has no path.
    EXPECT_TRUE(mouse->CommandPath(sim::SimLink::Cable).empty());
    auto paths = listed();
    EXPECT_EQ(paths.size(), 5u);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), receiverPath), 1);
    HidDevice hid(backend);
    EXPECT_FALSE(hid.Open(cablePath, true, true, true, false));

    mouse->PlugCable();
    EXPECT_TRUE(mouse->CablePlugged());
    mouse->UnplugReceiver();
    paths = listed();
    EXPECT_EQ(paths.size(), 5u);
    // The cable path is asked for again after replugging, not taken from cablePath.
    EXPECT_EQ(std::count(paths.begin(), paths.end(), mouse->CommandPath(sim::SimLink::Cable)), 1);
    EXPECT_TRUE(hid.Open(mouse->CommandPath(sim::SimLink::Cable), true, true, true, false));
}

TEST(SimDeviceIdentity, AnInterfaceLostMidTransferCanBePluggedAgain)
{
    sim::SimHidBackend backend;
    auto keyboard = sim::PlugKeyboard(backend);
    // The cable's config interface is set to drop after a single write.
    keyboard->ConfigNode(sim::SimLink::Cable)->UnplugAfterWrites(1);
    HidDevice command(backend);
    ASSERT_TRUE(command.Open(keyboard->CommandPath(sim::SimLink::Cable), true, true, true, false));
    const uint8_t request[64] = {0x04, 0x01, 0x00, 0x01};
    // The result is not checked, since the interface goes away during this write.
    command.WriteReport(request, sizeof request, nullptr, 100);
    EXPECT_FALSE(keyboard->CablePlugged());

    keyboard->PlugCable();
    EXPECT_TRUE(keyboard->CablePlugged());
    EXPECT_EQ(backend.NodeCount(), 2u); // the boot interface was replugged with it, not doubled
    ASSERT_TRUE(command.Open(keyboard->CommandPath(sim::SimLink::Cable), true, true, true, false));
    uint8_t answer[64] = {};
    ASSERT_TRUE(command.WriteReport(request, sizeof request, nullptr, 100));
    ASSERT_TRUE(command.ReadReport(answer, sizeof answer, nullptr, 1000));
    // Byte 3 of the answer must be 0x01, the same value byte 3 of the request carries.
    EXPECT_EQ(answer[3], 0x01);
}

TEST(SimDeviceIdentity, DevicesWithoutReceiverRefuseOne)
{
    sim::SimHidBackend backend;
    auto pad = sim::PlugMousePad(backend);
    EXPECT_FALSE(pad->PlugReceiver());
    EXPECT_TRUE(pad->CommandPath(sim::SimLink::Receiver).empty());
    // The refused receiver adds no node; the pad keeps the one node it had.
    EXPECT_EQ(backend.NodeCount(), 1u);
}

TEST(SimDeviceIdentity, DemoPlugsKeyboardByCableMouseByReceiverPadAndHeadset)
{
    sim::SimHidBackend backend;
    const sim::DemoDevices demo = sim::PlugDemoDevices(backend);
    std::vector<std::string> paths;
    ASSERT_TRUE(EnumerateCollectionPaths(backend, paths));
    // True when any enumerated path ends in the identity after '#'.
    auto present = [&](const std::string& identity) {
        return std::any_of(paths.begin(), paths.end(),
                           [&](const std::string& p) { return IdentityOf(p) == identity; });
    };
    EXPECT_TRUE(present("vid_320f&pid_5066&mi_01&col04"));
    // Only the cable product id of the keyboard and only the receiver product id of the mouse are
    // listed, matching the identity cases.
    EXPECT_FALSE(present("vid_320f&pid_5001&mi_01&col04"));
    EXPECT_TRUE(present("vid_3938&pid_1254&mi_01&col04"));
    EXPECT_FALSE(present("vid_3938&pid_1253&mi_01&col04"));
    EXPECT_TRUE(present("vid_320f&pid_1004&mi_01&col03"));
    EXPECT_TRUE(present("vid_0c76&pid_1630&mi_03"));
    EXPECT_TRUE(demo.keyboard->CablePlugged());
    EXPECT_TRUE(demo.mouse->ReceiverPlugged());
    EXPECT_FALSE(demo.mouse->CablePlugged());
}

} // namespace
} // namespace t47::test
