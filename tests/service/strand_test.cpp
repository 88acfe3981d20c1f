// A device's strand: jobs run in the order they were queued, on a thread of the strand's own;
// a cancelled batch's queued jobs never run; a stopped strand takes no more.

#include "service/DeviceStrand.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace t47::service {
namespace {

TEST(DeviceStrand, RunsJobsInOrderOnItsOwnThread)
{
    DeviceStrand strand("t47-test");
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    for (int job = 0; job < 20; ++job)
        ASSERT_TRUE(strand.Post({1, [&, job] {
                                     std::lock_guard lock(mutex);
                                     order.push_back(job);
                                     threads.push_back(std::this_thread::get_id());
                                 }}));
    strand.Drain();
    std::lock_guard lock(mutex);
    ASSERT_EQ(order.size(), 20u);
    for (int job = 0; job < 20; ++job)
        EXPECT_EQ(order[static_cast<size_t>(job)], job);
    for (const std::thread::id& thread : threads)
        EXPECT_NE(thread, std::this_thread::get_id());
}

TEST(DeviceStrand, CancelDropsTheQueuedJobsOfOneBatchOnly)
{
    DeviceStrand strand("t47-test");
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> started{false};
    std::mutex mutex;
    std::vector<uint64_t> ran;
    // The first job holds the strand so that the others wait in its queue.
    ASSERT_TRUE(strand.Post({1, [&] {
                                 started = true;
                                 released.wait();
                                 std::lock_guard lock(mutex);
                                 ran.push_back(1);
                             }}));
    for (uint64_t batch : {1u, 2u, 1u, 3u})
        ASSERT_TRUE(strand.Post({batch, [&, batch] {
                                     std::lock_guard lock(mutex);
                                     ran.push_back(batch);
                                 }}));
    while (!started)
        std::this_thread::yield();
    strand.Cancel(1);
    EXPECT_EQ(strand.Pending(), 3u) << "the running job and batches 2 and 3";
    release.set_value();
    strand.Drain();
    std::lock_guard lock(mutex);
    EXPECT_EQ(ran, (std::vector<uint64_t>{1, 2, 3})) << "the running job of batch 1 finished";
}

TEST(DeviceStrand, StopEndsAfterTheJobUnderWayAndRefusesNewJobs)
{
    DeviceStrand strand("t47-test");
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> started{false};
    std::atomic<int> ran{0};
    ASSERT_TRUE(strand.Post({1, [&] {
                                 started = true;
                                 released.wait();
                                 ++ran;
                             }}));
    ASSERT_TRUE(strand.Post({1, [&] { ++ran; }}));
    while (!started)
        std::this_thread::yield();
    std::thread stopper([&] { strand.Stop(); });
    while (strand.Pending() != 1) // the queue is cleared; the held job still runs
        std::this_thread::yield();
    release.set_value();
    stopper.join();
    EXPECT_EQ(ran, 1) << "the queued job was dropped";
    EXPECT_FALSE(strand.Post({2, [&] { ++ran; }}));
    strand.Drain(); // returns at once on a stopped strand
    EXPECT_EQ(ran, 1);
}

} // namespace
} // namespace t47::service
