/*
 * Before each test, plugs a simulated command device into a private backend, fills its firmware
 * info with a known pattern and gives the channel short timeouts. A test then calls ConnectWired
 * or ConnectReceiver before using the channel, and uses Sent to read back what the firmware
 * received.
 */
#pragma once
// A command channel connected to one simulated command device, wired or through a receiver.

#include "sim/SimCommandDevice.h"
#include "transport/CommandChannel.h"

#include <gtest/gtest.h>

namespace t47::test {

class ChannelFixture : public ::testing::Test {
protected:
    static constexpr int kShortTimeoutMs = 150;

    void SetUp() override
    {
        device_ = sim::PlugCommandDevice(backend_, {});
        device_.firmware->EditMemory([](sim::FirmwareMemory& m) {
            // Each info byte holds 0xA0 plus its index (byte 3 holds 0xA3), so a test can tell
            // which byte it read; byte 6 is then overwritten.
            for (size_t i = 0; i < m.info.size(); ++i)
                m.info[i] = static_cast<uint8_t>(0xA0 + i);
            m.info[6] = 2;  // 256 bytes of macro memory
        });
        channel_.SetTimeouts(kShortTimeoutMs, kShortTimeoutMs);
    }

    void ConnectWired()
    {
        ASSERT_TRUE(channel_.WiredLink().Open(device_.commandPath, true, true, true, false));
        channel_.SetLinkMode(1);
        channel_.SetConnected(true);
    }

    void ConnectReceiver()
    {
        // The receiver shares device_.firmware, so requests sent through it also show up in Sent.
        receiver_ = sim::PlugReceiver(backend_, {.vendorId = 0x320F, .productId = 0x5067, .interfaceNumber = 0,
                                                 .withNotifications = false},
                                      device_.firmware);
        ASSERT_TRUE(channel_.ReceiverLink().Open(receiver_.commandPath, true, true, true, false));
        channel_.SetLinkMode(CommandChannel::kLinkTypeReceiver);
        channel_.SetConnected(true);
    }

    std::vector<CommandPacket> Sent() const { return device_.firmware->Requests(); }

    sim::SimHidBackend backend_;
    sim::PluggedDevice device_;
    sim::PluggedDevice receiver_;
    // Declared after backend_, so it is constructed after the backend it is given.
    CommandChannel channel_{backend_};
};

} // namespace t47::test
