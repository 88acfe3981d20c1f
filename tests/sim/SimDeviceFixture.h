#pragma once
// A simulated backend with a command channel and a notification reader that a test connects to
// one emulated device, by cable or through its receiver.

#include "sim/SimDemoDevices.h"
#include "transport/CommandChannel.h"
#include "transport/HidDevice.h"

#include <gtest/gtest.h>

#include <optional>

namespace t47::test {

/// Reads one report of `link` and unpacks its first usage (nothing when none comes in time).
inline std::optional<uint16_t> ReadFirstUsage(HidDevice& link, int timeoutMs)
{
    uint8_t buffer[64] = {};
    size_t got = 0;
    if (!link.ReadReport(buffer, sizeof buffer, &got, timeoutMs))
        return std::nullopt;
    if (!link.UnpackReport(buffer, got, HidReportType::Input))
        return std::nullopt;
    for (const HidDataItem& item : link.Report(HidReportType::Input).data)
        if (item.isButton && item.reportId == buffer[0] && !item.usages.empty())
            return item.usages[0];
    return std::nullopt;
}

class SimDeviceFixture : public ::testing::Test
{
  protected:
    static constexpr int kTimeoutMs = 1000;
    static constexpr int kNothingComesMs = 50;

    void SetUp() override { channel_.SetTimeouts(kTimeoutMs, kTimeoutMs); }

    /// Opens the channel's link to `device` on `link`. Keyboard and mouse get their link mode;
    /// the pad and the headset keep the channel's initial one, as their device objects do.
    void Connect(const sim::SimPeripheral& device, sim::SimLink link, bool setLinkMode = true)
    {
        const std::string path = device.CommandPath(link);
        ASSERT_FALSE(path.empty());
        HidDevice& hid = link == sim::SimLink::Receiver ? channel_.ReceiverLink() : channel_.WiredLink();
        ASSERT_TRUE(hid.Open(path, true, true, true, false)) << path;
        if (setLinkMode)
            channel_.SetLinkMode(link == sim::SimLink::Receiver ? CommandChannel::kLinkTypeReceiver : 1);
        channel_.SetConnected(true);
    }

    void OpenNotifications(const sim::SimPeripheral& device, sim::SimLink link)
    {
        const std::string path = device.NotificationPath(link);
        ASSERT_FALSE(path.empty());
        ASSERT_TRUE(notifications_.Open(path, true, true, true, false)) << path;
    }

    /// The first usage of the next notification report, or nothing when none comes in time.
    std::optional<uint16_t> NextNotification(int timeoutMs = kTimeoutMs)
    {
        return ReadFirstUsage(notifications_, timeoutMs);
    }

    std::vector<uint8_t> ReadSettings(size_t length, uint16_t address)
    {
        std::vector<uint8_t> bytes(length, 0xEE);
        EXPECT_EQ(channel_.ReadSettings(bytes.data(), length, address), kResultSuccess);
        return bytes;
    }

    std::vector<uint8_t> PowerStatus()
    {
        std::vector<uint8_t> bytes(6, 0xEE);
        EXPECT_EQ(channel_.ReadWirelessStatus(bytes.data(), bytes.size(), 0), kResultSuccess);
        return bytes;
    }

    sim::SimHidBackend backend_;
    CommandChannel channel_{backend_};
    HidDevice notifications_{backend_};
};

} // namespace t47::test
