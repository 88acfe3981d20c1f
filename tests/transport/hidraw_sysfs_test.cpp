// The hidraw backend's view of the machine, run on sysfs trees laid out in a temporary folder:
// identity from the USB parents (vendor, product, firmware release, interface, strings), the
// collections discovery claims, and the firmware version reaching the update list's rows.

#include "SyntheticSysfs.h"

#include "sim/ManualDispatcher.h"
#include "sim/SimPeripheralDescriptors.h"
#include "transport/CaptureThread.h"
#include "transport/CommandChannel.h"
#include "transport/HidapiBackend.h"
#include "transport/HidrawSysfs.h"
#include "update/UpdateCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sys/utsname.h>

namespace t47::test {
namespace {

using namespace std::chrono_literals;

// The fields are the USB bus path, vendor, product, release number, manufacturer, product and
// serial strings, then the interfaces as number, HID descriptor and sound cards. The release
// number 0x0105 is what the update-row test below expects as firmware version.
SyntheticUsbDevice WiredKeyboard()
{
    return {"1-2", 0x320F, 0x5066, 0x0105, "Maker", "T-47 Keyboard", "KB0001",
            {{0, sim::BootKeyboardDescriptor(), {}}, {1, sim::ConfigInterfaceDescriptor(), {}}}};
}

SyntheticUsbDevice MouseReceiver()
{
    return {"1-3", 0x3938, 0x1254, 0x0213, "Maker", "2.4G Receiver", "",
            {{0, sim::BootMouseDescriptor(), {}}, {1, sim::ConfigInterfaceDescriptor(), {}}}};
}

/// A USB headset: its sound card on the audio control interface, streaming interfaces without
/// HID, and the HID interface last.
SyntheticUsbDevice Headset()
{
    // Interfaces 0 to 2 have an empty descriptor and so give no hidraw node. Only interface 3
    // does, which is why the headset adds a single node, reported with interface 3.
    return {"1-4", 0x0C76, 0x1630, 0x0120, "Maker", "HS6533 Headset", "",
            {{0, {}, {"card1"}}, {1, {}, {}}, {2, {}, {}}, {3, sim::HeadsetInterfaceDescriptor(), {}}}};
}

class HidrawSysfs : public ::testing::Test {
protected:
    SyntheticSysfs tree_{"enumerate"};
};

TEST_F(HidrawSysfs, IdentityComesFromTheUsbParents)
{
    tree_.Plug(WiredKeyboard());
    tree_.Plug(MouseReceiver());
    tree_.Plug(Headset());
    const std::string bluetooth = tree_.PlugBluetooth(0x046D, 0xB023, "BT Mouse", "aa:bb:cc:dd:ee:ff", sim::BootMouseDescriptor());

    HidapiBackend backend({tree_.Sys().string(), tree_.Dev().string()});
    std::vector<HidNodeInfo> nodes;
    ASSERT_TRUE(backend.EnumerateNodes(nodes));
    // The expected six nodes are two for the keyboard, two for the receiver, one for the headset
    // and one for the Bluetooth mouse, numbered hidraw0 to hidraw5 in plug order.
    ASSERT_EQ(nodes.size(), 6u);

    struct Expected {
        const char* node;
        uint16_t vendor, product, version;
        int interface;
        const char* serial;
        const char* product_name;
    };
    const Expected expected[] = {
        {"hidraw0", 0x320F, 0x5066, 0x0105, 0, "KB0001", "T-47 Keyboard"},
        {"hidraw1", 0x320F, 0x5066, 0x0105, 1, "KB0001", "T-47 Keyboard"},
        {"hidraw2", 0x3938, 0x1254, 0x0213, 0, "", "2.4G Receiver"},
        {"hidraw3", 0x3938, 0x1254, 0x0213, 1, "", "2.4G Receiver"},
        {"hidraw4", 0x0C76, 0x1630, 0x0120, 3, "", "HS6533 Headset"},
        // Off USB: no interface, no release number; the HID device's own name and address.
        {"hidraw5", 0x046D, 0xB023, 0, -1, "aa:bb:cc:dd:ee:ff", "BT Mouse"},
    };
    for (size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(expected[i].node);
        EXPECT_EQ(nodes[i].nodePath, (tree_.Dev() / expected[i].node).string());
        EXPECT_EQ(nodes[i].vendorId, expected[i].vendor);
        EXPECT_EQ(nodes[i].productId, expected[i].product);
        EXPECT_EQ(nodes[i].versionNumber, expected[i].version);
        EXPECT_EQ(nodes[i].interfaceNumber, expected[i].interface);
        EXPECT_EQ(nodes[i].serialNumber, expected[i].serial);
        EXPECT_EQ(nodes[i].productName, expected[i].product_name);
        // Only the five USB nodes take a manufacturer string from their USB parent. The Bluetooth
        // node, index 5, gets an empty one.
        EXPECT_EQ(nodes[i].manufacturer, i < 5 ? "Maker" : "");
    }

    // The headset's sound card belongs to the same USB device as its HID interface.
    const std::vector<HidrawIdentity> identities = backend.Identities();
    ASSERT_EQ(identities.size(), 6u);
    // The sound card listed on the headset's audio interface is attached to its HID node, index 4,
    // because both hang under the same USB device.
    EXPECT_EQ(identities[4].soundCards, std::vector<std::string>{"card1"});
    EXPECT_TRUE(identities[0].soundCards.empty());
    EXPECT_EQ(identities[5].busType, kBusBluetooth);
    EXPECT_EQ(identities[0].busType, kBusUsb);
    EXPECT_EQ(identities[1].devNumber, "243:1");

    // An opened node answers what HidD_GetAttributes gives: the firmware release included.
    HidDevice link(backend);
    // The path names collection 4 of interface 1. The version number comes from the USB parent's
    // release number, while usage page and usage come from that collection of the config
    // descriptor.
    ASSERT_TRUE(link.Open(nodes[1].nodePath + "#vid_320f&pid_5066&mi_01&col04", true, true, true, false));
    EXPECT_EQ(link.Attributes().versionNumber, 0x0105);
    EXPECT_EQ(link.Caps().usagePage, 0xFF1C);
    EXPECT_EQ(link.Caps().usage, 0x92);
    (void)bluetooth;
}

TEST_F(HidrawSysfs, CollectionPathsCarryTheInterfaceAndCollection)
{
    tree_.Plug(WiredKeyboard());
    tree_.Plug(Headset());
    HidapiBackend backend({tree_.Sys().string(), tree_.Dev().string()});
    std::vector<std::string> paths;
    ASSERT_TRUE(EnumerateCollectionPaths(backend, paths));
    const std::string dev = tree_.Dev().string();
    // A node whose descriptor has one collection gets no &col part, and interface 1 lists col01 to
    // col04. The headset is hidraw2 here because only the keyboard's two nodes were plugged before
    // it.
    const std::vector<std::string> expected = {
        dev + "/hidraw0#vid_320f&pid_5066&mi_00",        dev + "/hidraw1#vid_320f&pid_5066&mi_01&col01",
        dev + "/hidraw1#vid_320f&pid_5066&mi_01&col02",  dev + "/hidraw1#vid_320f&pid_5066&mi_01&col03",
        dev + "/hidraw1#vid_320f&pid_5066&mi_01&col04",  dev + "/hidraw2#vid_0c76&pid_1630&mi_03",
    };
    EXPECT_EQ(paths, expected);
}

TEST_F(HidrawSysfs, MalformedAttributesLeaveTheirFieldsUnknown)
{
    SyntheticUsbDevice device = WiredKeyboard();
    // Keeping only interface 0 leaves one hidraw node, so the first path Plug returns is that
    // node's.
    device.interfaces.resize(1);
    const std::string node = tree_.Plug(device).front();
    const auto usb = tree_.Sys() / "devices/pci0000:00/0000:00:14.0/usb1/1-2";
    // A non-hex release number leaves versionNumber at 0, and an empty interface number leaves it
    // at -1. The vendor is still read, so one bad attribute does not drop the node.
    std::ofstream(usb / "bcdDevice") << "zz\n";
    std::ofstream(usb / "1-2:1.0" / "bInterfaceNumber") << "\n";
    HidapiBackend backend({tree_.Sys().string(), tree_.Dev().string()});
    std::vector<HidNodeInfo> nodes;
    ASSERT_TRUE(backend.EnumerateNodes(nodes));
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].versionNumber, 0);
    EXPECT_EQ(nodes[0].interfaceNumber, -1);
    EXPECT_EQ(nodes[0].vendorId, 0x320F);

    // A HID device whose HID_ID line is broken is no node we can name: left out.
    std::filesystem::path hid;
    // A HID device directory in sysfs is named bus:vendor:product.sequence, so the "0003:" prefix
    // picks the USB HID device under interface 0.
    for (const auto& entry : std::filesystem::directory_iterator(usb / "1-2:1.0"))
        if (entry.path().filename().string().find("0003:") == 0)
            hid = entry.path();
    std::ofstream(hid / "uevent") << "HID_ID=0003:nonsense\n";
    nodes.clear();
    ASSERT_TRUE(backend.EnumerateNodes(nodes));
    // With HID_ID unreadable, the only node is skipped and enumeration still succeeds with an
    // empty list.
    EXPECT_TRUE(nodes.empty());
    (void)node;
}

TEST_F(HidrawSysfs, AReplugOnTheSameNodeNumberIsAnotherNode)
{
    tree_.Plug(WiredKeyboard());
    HidapiBackend backend({tree_.Sys().string(), tree_.Dev().string()});
    const std::string node = (tree_.Dev() / "hidraw1").string();
    // The identity contains '@', is stable across calls, and is empty for a node the tree does not
    // have.
    const std::string first = backend.NodeIdentity(node);
    EXPECT_NE(first.find("@"), std::string::npos) << first;
    EXPECT_EQ(backend.NodeIdentity(node), first);
    EXPECT_EQ(backend.NodeIdentity((tree_.Dev() / "hidraw7").string()), "");
    // The kernel gives the new HID device a new sequence number, the node the old name.
    const auto hidraw1 = tree_.Sys() / "class/hidraw/hidraw1";
    const auto target = std::filesystem::read_symlink(hidraw1);
    std::filesystem::remove(hidraw1);
    std::string moved = target.string();
    // The HID device's sequence number changes from .0002 to .0009 while the node keeps the name
    // hidraw1.
    moved.replace(moved.find(".0002"), 5, ".0009");
    // The renamed directory is two levels above the symlink target, the HID device itself, so the
    // recreated link resolves to a real path.
    std::filesystem::rename(hidraw1.parent_path() / target.parent_path().parent_path(),
                            hidraw1.parent_path() / std::filesystem::path(moved).parent_path().parent_path());
    std::filesystem::create_directory_symlink(moved, hidraw1);
    const std::string second = backend.NodeIdentity(node);
    // The identity depends on the HID device's sequence and not just the node name, so a replug on
    // the same node number gives a different identity.
    EXPECT_NE(second, first);
    EXPECT_NE(second.find(".0009"), std::string::npos) << second;
}

/// The UI side of discovery: the arrivals, in order.
class Arrivals : public DiscoveryListener {
public:
    // Slots are recorded in callback order. The test sorts them before comparing, so only the set
    // of slots is checked.
    void OnDeviceArrived(int slot) override { slots.push_back(slot); }
    void OnDeviceRemoved(int) override {}
    void OnFirstScan() override { ++firstScans; }
    std::vector<int> slots;
    int firstScans = 0;
};

TEST_F(HidrawSysfs, FirmwareVersionReachesTheUpdateRows)
{
    tree_.Plug(WiredKeyboard());
    tree_.Plug(MouseReceiver());
    tree_.Plug(Headset());
    HidapiBackend backend({tree_.Sys().string(), tree_.Dev().string()});

    sim::ManualDispatcher dispatcher;
    SlotList slots;
    Arrivals arrivals;
    CaptureThread capture(backend, slots, dispatcher, arrivals, {});
    capture.Start();
    // The capture thread posts to the ManualDispatcher, so callbacks run only while PumpUntil
    // pumps. Waiting for the first completed scan means every node present has been offered.
    ASSERT_TRUE(dispatcher.PumpUntil([&] { return arrivals.firstScans == 1; }, 10s));
    capture.Stop();

    // Keyboard command and notification (0, 1), receiver (6, 7), headset (10).
    std::vector<int> claimed = arrivals.slots;
    std::sort(claimed.begin(), claimed.end());
    EXPECT_EQ(claimed, (std::vector<int>{0, 1, 6, 7, 10}));

    // Each command slot opened as discovery opens it: the channel knows the firmware.
    std::vector<ConnectedFirmware> devices;
    std::vector<std::unique_ptr<CommandChannel>> channels;
    // Each pair is a slot and the kind passed as a ConnectedFirmware entry. Kind 2 is opened on
    // the channel's receiver link and the others on its wired link.
    for (const auto& [slot, kind] : std::vector<std::pair<int, int>>{{0, 1}, {6, 2}, {10, 7}}) {
        auto channel = std::make_unique<CommandChannel>(backend);
        HidDevice& link = kind == 2 ? channel->ReceiverLink() : channel->WiredLink();
        ASSERT_TRUE(link.Open(slots.Slot(slot)->path, true, true, true, false)) << slot;
        devices.push_back({kind, channel->FirmwareVersion()});
        channels.push_back(std::move(channel));
    }
    const std::vector<UpdateCatalogueRow> rows = BuildUpdateRows(devices, 10);
    // versionOf returns the version of the first non-app row of that kind with a nonzero version,
    // or 0 if no such row exists.
    auto versionOf = [&](int kind) -> uint32_t {
        for (const UpdateCatalogueRow& row : rows)
            if (row.kind == kind && !row.IsApp() && row.version != 0)
                return row.version;
        return 0;
    };
    // The expected versions are the release numbers given to the synthetic devices: keyboard
    // 0x0105, receiver 0x0213, headset 0x0120.
    EXPECT_EQ(versionOf(kUpdateKindKeyboard), 0x0105u);
    EXPECT_EQ(versionOf(kUpdateKindMouse), 0x0213u);
    EXPECT_EQ(versionOf(kUpdateKindHeadset), 0x0120u);
}

/// The libudev reader and the plain-file reader agree on the machine's own tree: the tests above
/// use the second, the program the first.
TEST(SysfsTreeReaders, AgreeOnTheMachinesTree)
{
    // The comparison needs both readers, so a build without libudev skips the test instead of
    // failing it.
    if (!SysfsTreeHasUdev())
        GTEST_SKIP() << "built without libudev";
    auto udev = MakeSystemSysfsTree();
    auto files = MakeFileSysfsTree("/sys");
    int compared = 0;
    for (const char* className : {"hidraw", "input", "sound", "tty", "net", "block"}) {
        const std::vector<std::string> devices = udev->ClassDevices(className);
        EXPECT_EQ(files->ClassDevices(className), devices) << className;
        for (const std::string& device : devices) {
            const std::string name = device.substr(device.find_last_of('/') + 1);
            EXPECT_EQ(files->ClassDevice(className, name), device);
            EXPECT_EQ(udev->ClassDevice(className, name), device);
        }
        EXPECT_EQ(files->ClassDevice(className, "no-such-device"), "");
        EXPECT_EQ(udev->ClassDevice(className, "no-such-device"), "");
        for (size_t i = 0; i < devices.size() && i < 8; ++i) {
            // Each of the first eight devices per class is walked up through its ancestors until
            // Parent returns an empty path, and the two readers are compared at every level.
            for (std::string device = devices[i]; !device.empty(); device = udev->Parent(device)) {
                SCOPED_TRACE(device);
                EXPECT_EQ(files->Subsystem(device), udev->Subsystem(device));
                EXPECT_EQ(files->DevType(device), udev->DevType(device));
                EXPECT_EQ(files->Attribute(device, "uevent"), udev->Attribute(device, "uevent"));
                EXPECT_EQ(files->Parent(device), udev->Parent(device));
                ++compared;
            }
        }
    }
    // A machine with none of these devices would otherwise pass without comparing anything, so the
    // test is reported as skipped instead.
    if (compared == 0)
        GTEST_SKIP() << "this machine's /sys lists no devices of those classes";
}

} // namespace
} // namespace t47::test
