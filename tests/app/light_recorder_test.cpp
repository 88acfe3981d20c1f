// The light recorder's life cycle with the real t47-recorder (on a silent source): started, handed
// the window once it is on the bus, started again after it was killed and handed the window again,
// and ended by the stop sequence.

#include "app/LightRecorderHost.h"
#include "bus/MessageBus.h"
#include "recorder/RecorderProtocol.h"
#include "ui/QtDispatcher.h"

#include "CoreAppEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace t47 {
namespace {

bool PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

class LightRecorder : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime_.isValid());
        // The recorder finds the bus and its lock in the runtime folder it inherits.
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
        ASSERT_TRUE(bus_.Listen(BusSocketName()));
        log_ = runtime_.filePath(QStringLiteral("commands.log"));
        host_ = std::make_unique<LightRecorderHost>(
            &bus_, dispatcher_, QStringLiteral(T47_BIN_DIR "/t47-recorder"),
            QStringList{QStringLiteral("--source"), QStringLiteral("silence"), QStringLiteral("--log"), log_});
    }

    void TearDown() override
    {
        host_->StopWatchdog();
        host_->Stop();
        PumpUntil([this] { return !host_->IsRunning(); }, 5000);
        host_.reset();
        qunsetenv("XDG_RUNTIME_DIR");
    }

    /// The command codes the recorders received, in order.
    QString Commands() const
    {
        QFile file(log_);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).simplified().remove(QLatin1Char(' '));
    }

    bool OnBus() const { return bus_.HasPeer(QString::fromUtf8(recorder::kRecorderName.data())); }

    qint64 RecorderPid() const
    {
        QLockFile lock(LightRecorderHost::DefaultLockPath());
        qint64 pid = 0;
        QString host, application;
        return lock.getLockInfo(&pid, &host, &application) ? pid : 0;
    }

    QTemporaryDir runtime_;
    ui::QtDispatcher dispatcher_;
    MessageBusHost bus_;
    QString log_;
    std::unique_ptr<LightRecorderHost> host_;
};

TEST_F(LightRecorder, StartedHandedTheWindowAndStopped)
{
    ASSERT_TRUE(host_->Start());
    ASSERT_TRUE(PumpUntil([this] { return OnBus(); }, 10000));
    EXPECT_TRUE(host_->IsRunning());
    ASSERT_TRUE(host_->HandWindow(1234));
    ASSERT_TRUE(PumpUntil([this] { return Commands() == QStringLiteral("031"); }, 5000)) << Commands().toStdString();

    host_->Stop();
    ASSERT_TRUE(PumpUntil([this] { return !host_->IsRunning(); }, 5000)) << "the stop sequence ends it";
    EXPECT_EQ(Commands(), QStringLiteral("031245"));
}

TEST_F(LightRecorder, AKilledRecorderComesBackAndIsHandedTheWindowAgain)
{
    ASSERT_TRUE(host_->Start());
    ASSERT_TRUE(PumpUntil([this] { return OnBus(); }, 10000));
    host_->StartWatchdog(1234, [] { ADD_FAILURE() << "the recorder could not be started again"; });
    ASSERT_TRUE(PumpUntil([this] { return host_->WindowHanded(); }, 5000)) << "the watchdog hands it over";
    ASSERT_TRUE(PumpUntil([this] { return Commands() == QStringLiteral("031"); }, 5000)) << Commands().toStdString();

    const qint64 pid = RecorderPid();
    ASSERT_GT(pid, 0);
    QElapsedTimer sinceKill;
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    sinceKill.start();
    // The watchdog looks every second and hands the window over half a second after the restart;
    // allow for a loaded machine on top of that.
    ASSERT_TRUE(PumpUntil([this] { return Commands() == QStringLiteral("031031"); }, 6000))
        << Commands().toStdString();
    std::printf("recorder back and handed the window %lld ms after the kill\n",
                static_cast<long long>(sinceKill.elapsed()));
    EXPECT_NE(RecorderPid(), pid);
    EXPECT_TRUE(OnBus());
}

TEST(LightRecorderProgram, AMissingOrUnrunnableRecorderFailsToStartAndIsReportedOnce)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The program's folder names its recorder whether it is there or not.
    const QString missing = LightRecorderHost::ProgramIn(folder.path());
    EXPECT_EQ(missing, folder.filePath(QStringLiteral("t47-recorder")));
    const QString unrunnable = folder.filePath(QStringLiteral("not-a-program"));
    QFile text(unrunnable);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain text, no execute permission\n");
    text.close();

    for (const QString& program : {missing, unrunnable}) {
        ui::QtDispatcher dispatcher;
        LightRecorderHost host(nullptr, dispatcher, program, {}, folder.filePath(QStringLiteral("lock")));
        EXPECT_TRUE(host.HasProgram());
        int failures = 0;
        host.StartWatchdog(1234, [&failures] { ++failures; });
        EXPECT_TRUE(PumpUntil([&failures] { return failures > 0; }, 5000)) << program.toStdString();
        PumpUntil([] { return false; }, 1500); // more looks of the watchdog, no more messages
        host.StopWatchdog();
        EXPECT_EQ(failures, 1) << program.toStdString();
        EXPECT_FALSE(host.Start()) << program.toStdString();
    }
}

} // namespace
} // namespace t47
