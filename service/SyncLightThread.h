#pragma once
// The worker of synchronised lighting. While some device is held by synchronised lighting it
// wakes on every light tick (64 a second, the previews' own pace) and steps the engine; otherwise
// it sleeps a second at a time. Stopping wakes it at once.

#include "service/SyncLighting.h"
#include "transport/StopEvent.h"

#include <chrono>
#include <thread>

namespace t47 {

class SyncLightThread
{
  public:
    static constexpr std::chrono::milliseconds kIdleWait{1000};

    explicit SyncLightThread(SyncLightEngine& engine) : engine_(engine) {}
    ~SyncLightThread() { Stop(); }
    SyncLightThread(const SyncLightThread&) = delete;
    SyncLightThread& operator=(const SyncLightThread&) = delete;

    void Start();
    /// Returns once the thread has ended.
    void Stop();
    bool Running() const { return thread_.joinable(); }

  private:
    void Run();

    SyncLightEngine& engine_;
    StopEvent stop_;
    std::thread thread_;
};

} // namespace t47
