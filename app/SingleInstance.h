#pragma once
// One program per user: the first start takes a lock file and hosts the message bus; a later
// start finds the lock taken, sends the activation message so that the running program comes
// to the front, and ends.

#include "bus/MessageBus.h"

#include <QLockFile>
#include <memory>

namespace t47 {

class SingleInstance {
public:
    /// `lockPath` empty: the user's runtime folder + "T-47 Mechanical keyboard.lock".
    explicit SingleInstance(const QString& lockPath = {});

    /// True when this process is the first: it holds the lock until destroyed. A lock left by a
    /// process that died is taken over.
    bool Acquire();

    /// For a second start: asks the running program to come forward (activation message,
    /// wParam 0, lParam 1). False when it cannot be reached.
    static bool ActivateRunning(const QString& socketName = BusSocketName());

    static QString DefaultLockPath();

private:
    std::unique_ptr<QLockFile> lock_;
};

} // namespace t47
