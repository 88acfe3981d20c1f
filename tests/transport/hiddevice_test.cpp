/*
 * Exercises HidDevice, the link to one HID collection, against sim::SimHidBackend and simulated
 * command devices: parsing and building collection paths, enumeration order, opening and the
 * capability data it fills, timed and unbounded reads and writes, and teardown. Each fixture test
 * plugs a simulated device into backend_, opens one of its collection paths through device_, and
 * then drives the simulated node by sending input reports, stalling or unplugging it. Unbounded
 * calls run on std::async threads. The tests spin until ReadPending or WritePending reports the
 * call is in flight, and only then call Close, Reopen or Unplug, so what is checked is the release
 * of a call that is already blocked.
 */
#include "sim/SimCommandDevice.h"
#include "sim/SimDescriptors.h"
#include "transport/HidDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace t47::test {
namespace {

/// Waits for a call on a stalled node; a call that does not end is let go (the stall is lifted)
/// so that a failing test does not hang in the future's destructor.
template <typename T> bool EndsWhileStalled(std::future<T>& call, sim::SimNode& node)
{
    // Ten seconds is far longer than the 100 ms time-outs the stalled calls are given, so reaching
    // it means the call ignored its limit rather than ran slowly.
    if (call.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return true;
    node.Stall(false);
    return false;
}

struct PathCase {
    const char* path;
    uint16_t vid, pid, interface, collection;
};

TEST(HidDevicePath, ParsesIdentityFields)
{
    // The parsers accept both the lower-case form built by MakeCollectionPath and an upper-case
    // form with trailing text. COL0A is read as hex, giving 10. A missing field, an empty field or
    // a non-hex field yields 0. An overlong value keeps only its low 16 bits: 123456789 read as
    // hex gives 0x6789.
    const PathCase cases[] = {
        {"/dev/hidraw3#vid_320f&pid_5066&mi_01&col04", 0x320F, 0x5066, 1, 4},
        {"\\\\?\\hid#VID_320F&PID_5066&MI_01&COL0A#7&1a2b&0&0003#{4d1e55b2}", 0x320F, 0x5066, 1, 10},
        {"/dev/hidraw0#vid_046d&pid_c077", 0x046D, 0xC077, 0, 0},
        {"no identity here", 0, 0, 0, 0},
        {"#vid_&pid_zz", 0, 0, 0, 0},
        {"#vid_123456789", 0x6789, 0, 0, 0},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(HidDevice::ParseVendorId(c.path), c.vid);
        EXPECT_EQ(HidDevice::ParseProductId(c.path), c.pid);
        EXPECT_EQ(HidDevice::ParseInterfaceNumber(c.path), c.interface);
        EXPECT_EQ(HidDevice::ParseCollectionNumber(c.path), c.collection);
    }
}

TEST(HidDevicePath, CollectionPathsCarryTheWindowsIdentityText)
{
    // The last field is the interface number that becomes mi_01. The collection is passed
    // separately, and 0 leaves the &col part out.
    HidNodeInfo node{"/dev/hidraw3", 0x320F, 0x5066, 0, 1};
    EXPECT_EQ(MakeCollectionPath(node, 4), "/dev/hidraw3#vid_320f&pid_5066&mi_01&col04");
    EXPECT_EQ(MakeCollectionPath(node, 0), "/dev/hidraw3#vid_320f&pid_5066&mi_01");
    // An interface number of -1 drops the &mi part as well, and NodePathOf strips everything from
    // '#' back to the bare node path.
    node.interfaceNumber = -1;
    EXPECT_EQ(MakeCollectionPath(node, 0), "/dev/hidraw3#vid_320f&pid_5066");
    EXPECT_EQ(NodePathOf("/dev/hidraw3#vid_320f&pid_5066"), "/dev/hidraw3");
}

class HidDeviceTest : public ::testing::Test {
protected:
    sim::SimHidBackend backend_;
    // device_ is declared after backend_, so it is built from an already constructed backend and
    // destroyed before it.
    HidDevice device_{backend_};
};

TEST_F(HidDeviceTest, EmptyMachineListsNothing)
{
    ASSERT_TRUE(device_.EnumeratePaths());
    EXPECT_EQ(device_.NextPath(), nullptr);
}

TEST_F(HidDeviceTest, EveryCollectionIsListedOnceInOrder)
{
    std::vector<std::string> expected;
    for (int i = 0; i < 6; ++i) {
        // Even-numbered devices also get a notification collection, so six devices give 6 + 3 = 9
        // paths. The expected order is each device's command path followed by its notification
        // path, in plug order.
        const bool two = i % 2 == 0;
        auto plugged = sim::PlugCommandDevice(
            backend_, {.productId = static_cast<uint16_t>(0x5000 + i), .withNotifications = two});
        expected.push_back(plugged.commandPath);
        if (two)
            expected.push_back(plugged.notificationPath);
    }
    ASSERT_GE(expected.size(), 9u);
    ASSERT_TRUE(device_.EnumeratePaths());
    std::vector<std::string> listed;
    while (const std::string* path = device_.NextPath())
        listed.push_back(*path);
    EXPECT_EQ(listed, expected);
    // A drained list keeps returning nullptr. After ReleasePaths it still returns nullptr rather
    // than starting over.
    EXPECT_EQ(device_.NextPath(), nullptr);
    device_.ReleasePaths();
    EXPECT_EQ(device_.NextPath(), nullptr);
}

TEST_F(HidDeviceTest, OpenFillsCapsOfTheNamedCollection)
{
    auto plugged = sim::PlugCommandDevice(backend_, {});
    // Caps, Attributes and the interface and collection numbers all describe the collection named
    // in the path, not the whole node. The input report buffer is sized to inputReportByteLength.
    ASSERT_TRUE(device_.Open(plugged.commandPath, true, true, true, false));
    EXPECT_EQ(device_.Caps().usagePage, sim::kCommandUsagePage);
    EXPECT_EQ(device_.Caps().usage, sim::kCommandUsage);
    EXPECT_EQ(device_.Caps().inputReportByteLength, 64);
    EXPECT_EQ(device_.Caps().outputReportByteLength, 64);
    EXPECT_EQ(device_.Attributes().vendorId, 0x320F);
    EXPECT_EQ(device_.InterfaceNumber(), 1);
    EXPECT_EQ(device_.CollectionNumber(), 1);
    EXPECT_EQ(device_.Report(HidReportType::Input).reportBuffer.size(), 64u);

    // A second HidDevice on the same backend opens the other collection of the same node,
    // independently of device_.
    HidDevice notifications(backend_);
    ASSERT_TRUE(notifications.Open(plugged.notificationPath, true, true, true, false));
    EXPECT_EQ(notifications.Caps().usagePage, sim::kConsumerUsagePage);
    EXPECT_EQ(notifications.CollectionNumber(), 2);
}

TEST_F(HidDeviceTest, RefusesPathsItCannotKeepOrFind)
{
    auto plugged = sim::PlugCommandDevice(backend_, {});
    // Appending kMaxPathLength characters guarantees the path exceeds the limit, whatever the
    // length of the real path.
    const std::string tooLong = plugged.commandPath + std::string(HidDevice::kMaxPathLength, 'x');
    EXPECT_FALSE(device_.Open(tooLong, true, true, true, false));
    EXPECT_FALSE(device_.IsOpen());
    EXPECT_FALSE(device_.Open("/sim/gone#vid_320f&pid_5066", true, true, true, false));
    EXPECT_FALSE(device_.IsOpen());
    // A collection number the interface does not have.
    EXPECT_FALSE(device_.Open(NodePathOf(plugged.commandPath) + "#vid_320f&pid_5066&mi_01&col09", true, true,
                              true, false));
    // Each failed Open leaves the object closed but reusable, so a valid path still opens
    // afterwards.
    EXPECT_TRUE(device_.Open(plugged.commandPath, true, true, true, false));
}

TEST_F(HidDeviceTest, TimedReadOnASilentDeviceFailsAndStaysOpen)
{
    auto plugged = sim::PlugCommandDevice(backend_, {});
    ASSERT_TRUE(device_.Open(plugged.commandPath, true, true, true, false));
    uint8_t buffer[64];
    // got starts at 99 so the check below shows that a failed read writes 0 to it rather than
    // leaving it untouched.
    size_t got = 99;
    EXPECT_FALSE(device_.ReadReport(buffer, sizeof buffer, &got, 100));
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(device_.IsOpen());
}

TEST_F(HidDeviceTest, CloseReleasesAReadWaitingForever)
{
    auto plugged = sim::PlugCommandDevice(backend_, {});
    ASSERT_TRUE(device_.Open(plugged.notificationPath, true, true, true, false));
    auto reader = std::async(std::launch::async, [&] {
        uint8_t buffer[8];
        return device_.ReadReport(buffer, sizeof buffer, nullptr, HidDevice::kInfinite);
    });
    // Close must come only after the read is blocked. If it came earlier, the read would fail on a
    // closed link and the release would not be tested.
    while (!device_.ReadPending())
        std::this_thread::yield();
    device_.Close();
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(reader.get());
    EXPECT_FALSE(device_.IsOpen());
}

TEST_F(HidDeviceTest, ReopenReleasesTheOldHandleAndItsReads)
{
    auto plugged = sim::PlugCommandDevice(backend_, {});
    ASSERT_TRUE(device_.Open(plugged.notificationPath, true, true, true, false));
    auto reader = std::async(std::launch::async, [&] {
        uint8_t buffer[8];
        return device_.ReadReport(buffer, sizeof buffer, nullptr, HidDevice::kInfinite);
    });
    while (!device_.ReadPending())
        std::this_thread::yield();
    // Reopen opens the same notification path again and fails the read pending on the old handle.
    // The new handle's caps match the notification collection.
    ASSERT_TRUE(device_.Reopen());
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(reader.get());
    EXPECT_TRUE(device_.IsOpen());
    EXPECT_EQ(device_.Caps().usagePage, sim::kConsumerUsagePage);
}

TEST_F(HidDeviceTest, EachLinkSeesOnlyItsCollectionsReports)
{
    auto plugged = sim::PlugCommandDevice(backend_, {.notificationReportId = 0x02});
    HidDevice command(backend_);
    ASSERT_TRUE(command.Open(plugged.commandPath, true, true, true, false));
    ASSERT_TRUE(device_.Open(plugged.notificationPath, true, true, true, false));

    // Report ID 0x02 belongs to the notification collection, so the command link must not see it.
    // The bytes 0x01, 0x04 after the ID are read little-endian as usage 0x0401.
    plugged.node->SendInputReport({0x02, 0x01, 0x04});  // notification 0x0401
    uint8_t buffer[64];
    size_t got = 0;
    EXPECT_FALSE(command.ReadReport(buffer, sizeof buffer, &got, 50));
    ASSERT_TRUE(device_.ReadReport(buffer, sizeof buffer, &got, 1000));
    ASSERT_EQ(got, 3u);

    ASSERT_TRUE(device_.UnpackReport(buffer, got, HidReportType::Input));
    const auto& items = device_.Report(HidReportType::Input).data;
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0].isButton);
    EXPECT_TRUE(items[0].isDataSet);
    ASSERT_GE(items[0].usages.size(), 1u);
    EXPECT_EQ(items[0].usages[0], 0x0401);
}

TEST_F(HidDeviceTest, UnplugFailsPendingAndLaterIo)
{
    auto plugged = sim::PlugCommandDevice(backend_, {});
    ASSERT_TRUE(device_.Open(plugged.commandPath, true, true, true, false));
    auto reader = std::async(std::launch::async, [&] {
        uint8_t buffer[64];
        return device_.ReadReport(buffer, sizeof buffer, nullptr, HidDevice::kInfinite);
    });
    while (!device_.ReadPending())
        std::this_thread::yield();
    // Unplugging fails the blocked read. Afterwards writes fail and Reopen cannot find the node
    // again.
    backend_.Unplug(plugged.node);
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(reader.get());
    const uint8_t request[64] = {0x04};
    EXPECT_FALSE(device_.WriteReport(request, sizeof request, nullptr, 100));
    EXPECT_FALSE(device_.Reopen());
}

TEST_F(HidDeviceTest, DrainDropsOnlyWhatIsAlreadyWaiting)
{
    auto plugged = sim::PlugCommandDevice(backend_, {.notificationReportId = 0x02});
    ASSERT_TRUE(device_.Open(plugged.commandPath, true, true, true, false));
    const sim::Report answer(64, 0x04);
    plugged.node->SendInputReport(answer);
    plugged.node->SendInputReport(answer);
    // Only reports of the command collection count, so the drain returns 2. The zero time-out read
    // that follows shows nothing is left waiting, and a report sent after the drain is still
    // delivered.
    plugged.node->SendInputReport({0x02, 0x01, 0x04});  // the other collection's: not counted
    EXPECT_EQ(device_.DrainInputReports(), 2u);
    uint8_t buffer[64];
    EXPECT_FALSE(device_.ReadReport(buffer, sizeof buffer, nullptr, 0));
    plugged.node->SendInputReport(answer);
    EXPECT_TRUE(device_.ReadReport(buffer, sizeof buffer, nullptr, 1000));
}

TEST_F(HidDeviceTest, WriteOnAStalledNodeEndsWithItsTimeOutAndCloseDoesNotWait)
{
    auto plugged = sim::PlugCommandDevice(backend_, {});
    ASSERT_TRUE(device_.Open(plugged.commandPath, true, true, true, false));
    // While stalled, the node holds every write. Each bounded call below must give up on its own
    // time-out, and the device stays open after it does.
    plugged.node->Stall(true);
    const uint8_t request[64] = {0x04};
    auto timed = std::async(std::launch::async,
                            [&] { return device_.WriteReport(request, sizeof request, nullptr, 100); });
    ASSERT_TRUE(EndsWhileStalled(timed, *plugged.node)) << "the write hangs";
    EXPECT_FALSE(timed.get());
    EXPECT_TRUE(device_.IsOpen());
    // The control pipe's output report is held up the same way, and given up the same way.
    auto control = std::async(std::launch::async, [&] { return device_.SetOutputReport(request, sizeof request); });
    ASSERT_TRUE(EndsWhileStalled(control, *plugged.node)) << "the output report hangs";
    EXPECT_FALSE(control.get());
    // A batch of them (a frame of host lighting) is one job with one time-out, not one each.
    auto batch = std::async(std::launch::async, [&] { return device_.SetOutputReports(request, 16, 4); });
    ASSERT_TRUE(EndsWhileStalled(batch, *plugged.node)) << "the batch hangs";
    EXPECT_FALSE(batch.get());

    // A write without limit is released by Close, though the OS write still blocks.
    auto forever = std::async(std::launch::async, [&] {
        return device_.WriteReport(request, sizeof request, nullptr, HidDevice::kInfinite);
    });
    while (!device_.WritePending())
        std::this_thread::yield();
    // Close returns while the OS write is still blocked in the node. The node's count of one
    // stalled write shows the write had not finished when the caller was released.
    device_.Close();
    ASSERT_EQ(forever.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "Close waits";
    EXPECT_FALSE(forever.get());
    EXPECT_EQ(plugged.node->StalledWrites(), 1);

    plugged.node->Stall(false);  // the write blocked in the OS ends; its answer goes nowhere
    // After the stall is lifted, the same path opens again and a bounded write completes, so the
    // abandoned write left nothing that blocks a new handle.
    ASSERT_TRUE(device_.Open(plugged.commandPath, true, true, true, false));
    EXPECT_TRUE(device_.WriteReport(request, sizeof request, nullptr, 1000));
}

// Run under T47_SANITIZE=thread: Close on one thread while a writer floods and a reader takes
// report after report (or blocks for the next) must not free anything the others still use.
TEST_F(HidDeviceTest, CloseRacesNeitherAReaderNorAWriter)
{
    auto plugged = sim::PlugCommandDevice(backend_, {});
    const sim::Report answer = {0x04, 0x01, 0x00, 0x01};
    // The read threshold grows with each round (10, 11, … 59), so Close lands at a different point
    // in the traffic each time.
    for (int round = 0; round < 50; ++round) {
        ASSERT_TRUE(device_.Open(plugged.commandPath, true, true, true, false));
        std::atomic<bool> stop{false};
        std::atomic<int> reads{0};
        std::thread writer([&] {
            uint8_t request[64] = {0x04, 0x01, 0x00, 0x01};  // BeginTransfer: answered each time
            while (!stop && device_.WriteReport(request, sizeof request, nullptr, 1000)) {
            }
        });
        std::thread device([&] {  // the device's own reports, as fast as they come
            while (!stop)
                plugged.node->SendInputReport(answer);
        });
        std::thread reader([&] {
            uint8_t buffer[64];
            // The reader stops only when a read fails, which after Close it must. Its join
            // therefore hangs if Close does not release a read blocked with kInfinite.
            while (device_.ReadReport(buffer, sizeof buffer, nullptr, HidDevice::kInfinite))
                ++reads;
        });
        while (reads < 10 + round)
            std::this_thread::yield();
        std::thread closer([&] { device_.Close(); });
        closer.join();
        reader.join();  // returns: Close released it
        // stop is set only after Close. The writer ends either on stop or on its first failed
        // write after Close, and the device thread ends on stop.
        stop = true;
        writer.join();
        device.join();
        EXPECT_FALSE(device_.IsOpen());
    }
}

} // namespace
} // namespace t47::test
