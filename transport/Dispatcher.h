#pragma once
// How core code reaches the user-interface thread: posted calls and one-shot timers keyed by an
// owner and an id, like window timers. A worker that must wait for the UI thread posts and waits
// on its own terms, so that its stop request can still release it. The application implements
// this on Qt's event loop; tests use a manual dispatcher with a manual clock.

#include <cstdint>
#include <functional>

namespace t47 {

class Dispatcher {
public:
    virtual ~Dispatcher() = default;

    /// Queues `call` for the UI thread.
    virtual void Post(std::function<void()> call) = 0;

    /// (Re)starts the one-shot timer (owner, id): `call` runs on the UI thread after `delayMs`.
    /// Starting a running timer replaces its period and call.
    virtual void StartTimer(const void* owner, int id, int delayMs, std::function<void()> call) = 0;

    /// Stops the timer (owner, id) if it runs.
    virtual void StopTimer(const void* owner, int id) = 0;

    /// Stops every timer of `owner` (an object going away).
    virtual void StopTimers(const void* owner) = 0;

    virtual bool TimerRunning(const void* owner, int id) const = 0;

    /// Milliseconds of a steady clock.
    virtual int64_t NowMs() const = 0;
};

} // namespace t47
