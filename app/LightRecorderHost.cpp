/*
 * Drives the recorder program from the UI thread: Start launches it detached, HandWindow sends the
 * start sequence over the message bus once the recorder is a peer, and Stop sends the stop
 * sequence. A watchdog thread looks at the recorder's lock file every period and posts work back
 * to the dispatcher, where a dead recorder is started again and a live one not yet handed the
 * window is handed it. Posted work reaches the host only through a weak pointer to self_, and the
 * hand-over after a restart waits on a one-shot dispatcher timer.
 */
#include "app/LightRecorderHost.h"

#include "recorder/RecorderProtocol.h"
#include "transport/ThreadName.h"

#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>

namespace t47 {

namespace {

QString FromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

LightRecorderHost::LightRecorderHost(MessageBusHost* bus, Dispatcher& dispatcher, QString program,
                                     QStringList arguments, QString lockPath)
    : bus_(bus), dispatcher_(dispatcher), program_(std::move(program)), arguments_(std::move(arguments)),
      lockPath_(std::move(lockPath)), self_(std::make_shared<LightRecorderHost*>(this))
{
}

LightRecorderHost::~LightRecorderHost()
{
    // The thread is joined first so it reads no member while they are torn down; the pending
    // hand-over timer, whose callback captures this, is cancelled after.
    StopWatchdog();
    dispatcher_.StopTimers(this);
}

QString LightRecorderHost::DefaultLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime folder the temporary folder is used.
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(FromView(recorder::kRecorderName) + FromView(recorder::kLockSuffix));
}

QString LightRecorderHost::ProgramIn(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("t47-recorder"));
}

bool LightRecorderHost::Start()
{
    if (program_.isEmpty())
        return false;
    // Cleared so the watchdog hands the window to the new process once it runs.
    handed_ = false;
    const bool started = QProcess::startDetached(program_, arguments_);
    // The caller of a failed start tells the user; the watchdog does not tell again.
    if (!started)
        failureShown_ = true;
    return started;
}

bool LightRecorderHost::Send(qint64 code, qint64 lParam)
{
    BusMessage message;
    message.name = busname::kRecorderCommand;
    message.wParam = code;
    message.lParam = lParam;
    return bus_ != nullptr && bus_->SendTo(FromView(recorder::kRecorderName), message);
}

bool LightRecorderHost::HandWindow(qint64 window)
{
    if (bus_ == nullptr || !bus_->HasPeer(FromView(recorder::kRecorderName)))
        return false;
    // The && chain stops at the first send that fails, leaving handed_ false so the watchdog tries
    // the whole sequence again.
    const bool sent = Send(recorder::kHandOver, window) && Send(recorder::kResetAnalysis, 0) &&
                      Send(recorder::kStartSending, 0);
    handed_ = sent;
    return sent;
}

void LightRecorderHost::Stop()
{
    if (bus_ == nullptr || !bus_->HasPeer(FromView(recorder::kRecorderName)))
        return;
    Send(recorder::kStopSending, 0);
    Send(recorder::kReleaseAudio, 0);
    Send(recorder::kExit, 0);
    handed_ = false;
}

bool LightRecorderHost::IsRunning() const
{
    // A lock that can be taken is nobody's; a lock of a process that died is taken over as stale.
    QLockFile probe(lockPath_);
    if (!probe.tryLock(0))
        return true;
    probe.unlock();
    return false;
}

void LightRecorderHost::StartWatchdog(qint64 window, std::function<void()> startFailed)
{
    if (program_.isEmpty() || watchdog_.joinable())
        return;
    window_ = window;
    startFailed_ = std::move(startFailed);
    // Reset so a stop left over from an earlier StopWatchdog does not end the new loop at once.
    stop_.Reset();
    watchdog_ = std::thread([this] { WatchLoop(); });
}

void LightRecorderHost::StopWatchdog()
{
    stop_.Set();
    if (watchdog_.joinable())
        watchdog_.join();
}

void LightRecorderHost::WatchLoop()
{
    NameThisThread("t47-rec-watch");
    const std::weak_ptr<LightRecorderHost*> self = self_;
    while (!stop_.WaitFor(std::chrono::milliseconds(kWatchPeriodMs))) {
        const bool running = IsRunning();
        // A running recorder that has the window needs nothing; any other state is posted to the
        // UI thread.
        if (running && handed_)
            continue;
        // Starting and talking on the bus belong to the UI thread.
        dispatcher_.Post([self, running] {
            if (const auto host = self.lock()) {
                if (running)
                    (*host)->HandWindow((*host)->window_); // running but not reached yet
                else
                    (*host)->Restart();
            }
        });
    }
}

void LightRecorderHost::Restart()
{
    const bool told = failureShown_;
    if (!Start()) {
        // Told once: a program that cannot be started is not worth a message every second.
        if (startFailed_ && !told)
            startFailed_();
        return;
    }
    // One-shot: the callback stops its own timer before handing the window, half a second after
    // the restart.
    dispatcher_.StartTimer(this, kHandOverTimerId, kHandOverDelayMs, [this] {
        dispatcher_.StopTimer(this, kHandOverTimerId);
        HandWindow(window_);
    });
}

} // namespace t47
