// Lighting programs in the running program: the settings window's switch and port start and stop
// the SDK server and keep the choice; the window says where programs connect or why they cannot;
// a program that takes the keyboard over is named on its lighting panel, and not after it leaves.

#include "MainWindowFixture.h"

#include "app/CSetWnd.h"
#include "app/ProgramOptions.h"
#include "app/SdkServerChoice.h"
#include "app/SdkServerHost.h"
#include "editors/CDevicePageUI.h"
#include "editors/CLightControlUI.h"
#include "sim/SimDemoDevices.h"

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>

namespace t47::test {
namespace {

/// A port nobody listens on now.
int FreePort()
{
    // Listening on port 0 lets the system pick an unused port, which serverPort reports; the probe
    // closes when it goes out of scope, so the test can then bind that port.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Builds a message as the server reads it: the four bytes "ORGB", then device, id and payload size
// as 32-bit little-endian values, then the payload. For example, a 12-byte payload gives a size
// field of 0C 00 00 00.
QByteArray Packet(quint32 device, quint32 id, const QByteArray& payload = {})
{
    QByteArray bytes("ORGB");
    for (quint32 value : {device, id, static_cast<quint32>(payload.size())})
        for (int i = 0; i < 4; ++i)
            bytes.append(static_cast<char>(value >> (8 * i)));
    return bytes + payload;
}

constexpr int kKeyboardRow = 1;

class SdkServerWindow : public MainWindowTest
{
  protected:
    QWidget* Settings(const char* name)
    {
        window->OpenSettings(true);
        return window->SettingsWindow()->FindControl<QWidget>(QLatin1String(name));
    }
};

TEST(SdkServerOption, PortFromTheCommandLine)
{
    struct Case
    {
        const char* argument;
        int port;
        bool error;
    };
    // A bare flag gives the default port 6742, and 65535 is the highest port accepted. Zero,
    // 65536, an empty value or one with a letter each give port 0 and an error.
    const Case cases[] = {{"--sdk-server", 6742, false}, {"--sdk-server=6800", 6800, false},
                          {"--sdk-server=65535", 65535, false}, {"--sdk-server=0", 0, true},
                          {"--sdk-server=65536", 0, true},     {"--sdk-server=", 0, true},
                          {"--sdk-server=67a", 0, true}};
    for (const Case& c : cases) {
        // "--demo" goes with every argument and must stay set, so the port flag does not disturb
        // the other options.
        const ProgramOptions options = ParseProgramOptions({QStringLiteral("--demo"), QLatin1String(c.argument)});
        EXPECT_EQ(options.sdkServerPort, c.port) << c.argument;
        EXPECT_EQ(!options.error.isEmpty(), c.error) << c.argument;
        EXPECT_TRUE(options.demo);
    }
    EXPECT_EQ(ParseProgramOptions({QStringLiteral("--demo")}).sdkServerPort, 0) << "off unless asked for";
}

TEST_F(SdkServerWindow, TheSwitchStartsAndStopsTheServerAndKeepsTheChoice)
{
    // The host is made before the settings window opens, so it is already there to follow the
    // switch when the test ticks it.
    SdkServerHost host(*window, dispatcher);
    auto* check = qobject_cast<QCheckBox*>(Settings("sdk_server_check"));
    auto* port = qobject_cast<QSpinBox*>(Settings("sdk_server_port"));
    auto* status = qobject_cast<QLabel*>(Settings("sdk_server_status"));
    ASSERT_NE(check, nullptr);
    ASSERT_NE(port, nullptr);
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(check->isChecked()) << "off by default";
    EXPECT_EQ(port->value(), 6742);
    EXPECT_FALSE(host.Running());

    const int chosen = FreePort();
    // The port is set before the tick, so the server starts on the chosen port rather than on
    // 6742.
    port->setValue(chosen);
    check->setChecked(true); // as the user ticks it
    EXPECT_TRUE(host.Running());
    EXPECT_EQ(host.Port(), chosen);
    // The choice is saved as it is made, and loading it back gives both the switch and the port.
    EXPECT_EQ(LoadSdkServerChoice(), (SdkServerChoice{true, chosen}));
    EXPECT_TRUE(status->isVisibleTo(window->SettingsWindow()));
    EXPECT_TRUE(status->text().endsWith(QStringLiteral("127.0.0.1:") + QString::number(chosen))) << qPrintable(status->text());

    // Unticking stops the server, saves the switch as off and hides the address again.
    check->setChecked(false);
    EXPECT_FALSE(host.Running());
    EXPECT_FALSE(LoadSdkServerChoice().enabled);
    EXPECT_FALSE(status->isVisibleTo(window->SettingsWindow()));
}

TEST_F(SdkServerWindow, ATakenPortIsSaidNotHidden)
{
    SdkServerHost host(*window, dispatcher);
    // This server holds a port, so the host cannot listen on it.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    auto* check = qobject_cast<QCheckBox*>(Settings("sdk_server_check"));
    auto* port = qobject_cast<QSpinBox*>(Settings("sdk_server_port"));
    auto* status = qobject_cast<QLabel*>(Settings("sdk_server_status"));
    ASSERT_TRUE(check && port && status);
    port->setValue(taken.serverPort());
    check->setChecked(true);
    EXPECT_FALSE(host.Running());
    EXPECT_TRUE(status->isVisibleTo(window->SettingsWindow()));
    // The status stays visible but gives no address, because no server is listening.
    EXPECT_FALSE(status->text().contains(QStringLiteral("127.0.0.1:"))) << qPrintable(status->text());
}

TEST_F(SdkServerWindow, TheKeyboardsPanelNamesTheProgramDrivingIt)
{
    auto keyboard = sim::PlugKeyboard(backend);
    ASSERT_TRUE(Pump([this] { return TabShown(kKeyboardRow); }));
    SdkServerHost host(*window, dispatcher);
    // Port 0 lets the system choose, and host.Port() then gives the port that is really open.
    ASSERT_TRUE(host.Start("127.0.0.1", 0));
    auto* page = qobject_cast<CDevicePageUI*>(Record(kKeyboardRow)->page);
    ASSERT_NE(page, nullptr);
    CLightControlUI* panel = page->LightPanel();
    ASSERT_NE(panel, nullptr);

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, host.Port());
    ASSERT_TRUE(client.waitForConnected(5000));
    // Id 50 names the program. The payload is the 11 characters of the name plus the terminating
    // zero, so its size field is 12.
    client.write(Packet(0, 50, QByteArray("Desk lights", 12)));
    client.write(Packet(0, 1100)); // custom mode on controller 0, the keyboard
    client.flush();
    // An empty string stands for a label that is hidden or absent, so both count as "no program
    // shown".
    auto programShown = [panel] {
        auto* name = panel->findChild<QLabel*>(QStringLiteral("light_sdk_program_name"));
        return name != nullptr && name->isVisibleTo(panel) ? name->text() : QString();
    };
    ASSERT_TRUE(Pump([&] { return programShown() == QStringLiteral("Desk lights"); }));
    // The host and the panel must agree on which program holds the keyboard.
    EXPECT_EQ(host.ControllingProgram(Record(kKeyboardRow)->device), QStringLiteral("Desk lights"));

    client.disconnectFromHost();
    // Closing the socket ends the program's hold, and the label must hide again.
    EXPECT_TRUE(Pump([&] { return programShown().isEmpty(); })) << "the keyboard is its own again";
}

} // namespace
} // namespace t47::test
