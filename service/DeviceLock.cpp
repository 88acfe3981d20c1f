/*
 * Implements DeviceLock as an exclusive, non-blocking flock on a file that is opened read-write
 * and created with mode 0600 if it is missing. TryAcquire keeps the descriptor open for as long as
 * the lock is held. Acquire retries TryAcquire every 20 ms until a deadline. Release, also run by
 * the destructor, unlocks the file and closes the descriptor.
 */
#include "service/DeviceLock.h"

#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace t47::service {

DeviceLock::DeviceLock(std::filesystem::path file) : file_(file.empty() ? DefaultPath() : std::move(file)) {}

DeviceLock::~DeviceLock()
{
    Release();
}

std::filesystem::path DeviceLock::DefaultPath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::filesystem::path folder =
        runtime != nullptr && *runtime != '\0' ? std::filesystem::path(runtime) : std::filesystem::temp_directory_path();
    return folder / "t47-devices.lock";
}

bool DeviceLock::TryAcquire()
{
    // A second open of the file would carry its own lock and be refused by the one already held,
    // so an existing hold answers true at once.
    if (fd_ >= 0)
        return true;
    const int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

bool DeviceLock::Acquire(std::chrono::milliseconds timeout)
{
    // flock has no time-out of its own; a short poll keeps the wait bounded.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!TryAcquire()) {
        // The deadline is checked only after a failed try, so a timeout of 0 still makes one
        // attempt.
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void DeviceLock::Release()
{
    if (fd_ < 0)
        return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

} // namespace t47::service
