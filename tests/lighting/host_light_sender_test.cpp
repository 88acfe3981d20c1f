#include "lighting/HostLightSender.h"

#include <gtest/gtest.h>

#include <array>
#include <future>
#include <mutex>
#include <thread>

namespace t47 {
namespace {

constexpr std::array<uint8_t, 3> kFrame{10, 20, 30};

// The light thread sends under the sender's lock and takes the device's link lock inside the
// send; discovery holds that link lock while it marks the device disconnected, which calls
// Forget. Forget must not wait for the sender's lock then, or the two threads deadlock (and a
// ThreadSanitizer build reports the lock-order inversion). The Forget must still count: the
// device that went away has lost the frame, so the same frame goes out again.
TEST(HostLightSender, ForgetUnderTheLinkLockDuringASendNeitherBlocksNorIsLost)
{
    HostLightSender sender;
    std::mutex linkLock;
    std::promise<void> sending;
    std::unique_lock discovery(linkLock);

    std::thread lightThread([&] {
        sender.Offer(kFrame, 0, [&](std::span<const uint8_t>) {
            sending.set_value();
            std::lock_guard link(linkLock); // waits until discovery lets go
            return true;
        });
    });
    sending.get_future().wait();
    sender.Forget();
    discovery.unlock();
    lightThread.join();
    EXPECT_EQ(sender.Sends(), 1u);

    int sends = 0;
    const auto send = [&](std::span<const uint8_t>) {
        ++sends;
        return true;
    };
    sender.Offer(kFrame, 0, send);
    EXPECT_EQ(sends, 1) << "a Forget during a send was lost";
    sender.Offer(kFrame, 0, send);
    EXPECT_EQ(sends, 1) << "the device holds the frame again: no resend";
}

} // namespace
} // namespace t47
