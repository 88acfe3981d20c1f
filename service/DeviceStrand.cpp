/*
 * Runs a device's jobs one at a time on a worker thread started in the constructor. Post appends
 * under the mutex and wakes the worker, which takes the front job and runs it with the lock
 * released while running_ is set, so Pending and Drain still count it. Drain waits on idle_, which
 * the worker, Cancel and Stop signal.
 */
#include "service/DeviceStrand.h"

#include "transport/ThreadName.h"

#include <algorithm>

namespace t47::service {

DeviceStrand::DeviceStrand(std::string name) : name_(std::move(name))
{
    worker_ = std::thread([this] { Work(); });
}

DeviceStrand::~DeviceStrand()
{
    Stop();
}

bool DeviceStrand::Post(Job job)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return false;
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void DeviceStrand::Cancel(uint64_t batch)
{
    std::lock_guard lock(mutex_);
    std::erase_if(queue_, [batch](const Job& job) { return job.batch == batch; });
    // Dropping the last queued jobs while nothing runs leaves the strand idle, and the worker will
    // not say so, so waiting Drain callers are woken here.
    if (queue_.empty() && !running_)
        idle_.notify_all();
}

size_t DeviceStrand::Pending() const
{
    std::lock_guard lock(mutex_);
    return queue_.size() + (running_ ? 1 : 0);
}

void DeviceStrand::Drain()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return (queue_.empty() && !running_) || stopping_; });
}

void DeviceStrand::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    idle_.notify_all();
    // A job that calls Stop runs on the worker itself, and a thread cannot join itself, so the
    // join is skipped there.
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id())
        worker_.join();
}

void DeviceStrand::Work()
{
    NameThisThread(name_.c_str());
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_)
            return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        running_ = true;
        lock.unlock();
        job.run();
        job = {}; // what the job captured goes before the strand reports idle
        lock.lock();
        running_ = false;
        if (queue_.empty())
            idle_.notify_all();
    }
}

} // namespace t47::service
