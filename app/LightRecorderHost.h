#pragma once
// The main window's side of the light recorder: starts the recorder program, hands it the window
// (the start sequence), watches that it keeps running and starts it again within about a second
// and a half when it died, and ends it at exit. The recorder is a peer of the message bus titled
// with its name; its lock file tells whether it runs.

#include "bus/MessageBus.h"
#include "transport/Dispatcher.h"
#include "transport/StopEvent.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace t47 {

class LightRecorderHost
{
  public:
    /// Time between two looks of the watchdog, and from a restart to the hand-over.
    static constexpr int kWatchPeriodMs = 1000;
    static constexpr int kHandOverDelayMs = 500;
    static constexpr int kHandOverTimerId = 1011;

    /// `program` empty: there is no recorder (tests, or a build without it); nothing is started.
    LightRecorderHost(MessageBusHost* bus, Dispatcher& dispatcher, QString program, QStringList arguments = {},
                      QString lockPath = DefaultLockPath());
    ~LightRecorderHost();
    LightRecorderHost(const LightRecorderHost&) = delete;
    LightRecorderHost& operator=(const LightRecorderHost&) = delete;

    /// The recorder's lock file in the user's runtime folder.
    static QString DefaultLockPath();
    /// The recorder program in `folder` (the program's own folder), whether it is there or not:
    /// one that is missing or cannot be run fails to start, and the user is told.
    static QString ProgramIn(const QString& folder);

    bool HasProgram() const { return !program_.isEmpty(); }
    /// Starts the program, detached. False when it could not be started (the caller tells the
    /// user; the watchdog then does not tell again).
    bool Start();
    /// The start sequence (codes 0 with `window`, 3, 1) when the recorder is on the bus.
    bool HandWindow(qint64 window);
    /// The stop sequence (codes 2, 4, 5).
    void Stop();
    /// Whether a recorder holds its lock; callable from any thread.
    bool IsRunning() const;
    bool WindowHanded() const { return handed_; }

    /// The watchdog: every second, a recorder that is not running is started again and handed the
    /// window `window` half a second later; `startFailed` runs on the UI thread when a start fails.
    void StartWatchdog(qint64 window, std::function<void()> startFailed);
    void StopWatchdog();

  private:
    void WatchLoop();
    void Restart();
    bool Send(qint64 code, qint64 lParam);

    MessageBusHost* bus_;
    Dispatcher& dispatcher_;
    QString program_;
    QStringList arguments_;
    QString lockPath_;
    std::atomic<bool> handed_{false};
    bool failureShown_ = false;
    qint64 window_ = 0;
    std::function<void()> startFailed_;
    StopEvent stop_;
    std::thread watchdog_;
    /// Posted calls check it: they may run after this object is gone.
    std::shared_ptr<LightRecorderHost*> self_;
};

} // namespace t47
