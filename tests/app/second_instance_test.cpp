// A second start of the program finds the first running: it asks it over the bus to come forward
// and ends with exit code 0, without a window of its own.

#include "MainWindowFixture.h"

#include "app/SingleInstance.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace t47::test {
namespace {

class SecondInstanceTest : public AppTest
{
};

TEST_F(SecondInstanceTest, ASecondStartActivatesTheFirstAndEndsWithZero)
{
    const QString program = QStringLiteral(T47_BIN_DIR "/t47");
    ASSERT_TRUE(QFile::exists(program)) << "the program is built beside the tests";

    // The first instance: this process holds the lock and hosts the bus in the private runtime
    // folder, as the program does.
    SingleInstance first;
    ASSERT_TRUE(first.Acquire());
    sim::SimHidBackend backend;
    sim::ManualDispatcher dispatcher;
    MessageBusHost bus;
    ASSERT_TRUE(bus.Listen());
    CMainWnd window({backend, dispatcher, &bus});
    ASSERT_TRUE(window.Create());
    QObject::connect(&bus, &MessageBusHost::MessageReceived, &window,
                     [&window](const BusMessage& message, const QString&) { window.OnBusMessage(message); });
    window.show();
    ASSERT_TRUE(PumpUntil(&dispatcher, [&] { return window.InitDone() && window.isVisible(); }));
    window.PaintManager().SendNotify(window.FindControl(QStringLiteral("closebtn")), QStringLiteral("click"));
    ASSERT_FALSE(window.isVisible());

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char* name : {"XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        environment.insert(QLatin1String(name), qEnvironmentVariable(name));
    second.setProcessEnvironment(environment);
    second.start(program, {});
    ASSERT_TRUE(second.waitForStarted(10000));
    // The bus answers while the second start waits for its end.
    ASSERT_TRUE(PumpUntil(
        &dispatcher, [&] { return second.state() == QProcess::NotRunning; }, 30000))
        << second.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(PumpUntil(&dispatcher, [&] { return window.isVisible(); })) << "the first came forward";
}

} // namespace
} // namespace t47::test
