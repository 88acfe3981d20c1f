#pragma once
// Keeps two programs from talking to the same devices at once: the window holds this lock while it
// runs, and the command line holds it while it works on the devices alone. A start of the window
// waits for a command line that holds it; a command line that finds it taken goes through the
// running program instead. The lock is an flock on a file in the user's runtime folder, so it
// goes with the process that held it, however that process ends.

#include <chrono>
#include <filesystem>

namespace t47::service {

class DeviceLock
{
  public:
    /// `file` empty: DefaultPath().
    explicit DeviceLock(std::filesystem::path file = {});
    ~DeviceLock();
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

    /// Takes the lock if it is free; true when this process holds it afterwards.
    bool TryAcquire();
    /// Waits up to `timeout` for the lock; true when this process holds it afterwards.
    bool Acquire(std::chrono::milliseconds timeout);
    void Release();
    bool Held() const { return fd_ >= 0; }

    /// $XDG_RUNTIME_DIR/t47-devices.lock (the temporary folder when there is no runtime folder).
    static std::filesystem::path DefaultPath();

  private:
    std::filesystem::path file_;
    int fd_ = -1;
};

} // namespace t47::service
