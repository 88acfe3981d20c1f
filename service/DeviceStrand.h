#pragma once
// One device's serial queue: every transfer to the device, whoever asked for it, runs here in the
// order it was queued, on a worker thread of its own, so that the thread that asked never waits on
// the device.
//
// Thread rules: Post, Cancel, Pending and Stop may be called from any thread. A job runs on the
// strand's worker with no lock of the strand held; it touches nothing but the device's command
// channel and what it captured when it was made. Results travel back through the job's own
// completion (which the service hands to the owner thread through its dispatcher). Stop ends the
// worker after the job under way; jobs not yet run are dropped and never complete.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace t47::service {

class DeviceStrand
{
  public:
    /// One queued transfer. `batch` groups the jobs of one request (a profile write's settings,
    /// macros and key table); Cancel drops a batch's jobs that have not started.
    struct Job
    {
        uint64_t batch = 0;
        std::function<void()> run;
    };

    /// `name` names the worker thread (at most 15 characters show).
    explicit DeviceStrand(std::string name);
    ~DeviceStrand();
    DeviceStrand(const DeviceStrand&) = delete;
    DeviceStrand& operator=(const DeviceStrand&) = delete;

    /// Queues a job; false (and the job is dropped) once the strand has stopped.
    bool Post(Job job);
    /// Drops the queued jobs of `batch`; a job of it already running finishes.
    void Cancel(uint64_t batch);
    /// Jobs queued or running.
    size_t Pending() const;
    /// Waits until every job queued so far has run (tests and shutdown).
    void Drain();
    /// Ends the worker after its present job; idempotent.
    void Stop();

  private:
    void Work();

    const std::string name_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> queue_;
    bool running_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace t47::service
