// t47: the configuration program of the T-47 device family. One instance per user: a second start
// asks the running one to come forward and ends. --demo plugs the simulated devices in beside the
// real ones; --list prints the HID collections found and ends.

#include "app/CMainWnd.h"
#include "app/ConfiguratorBus.h"
#include "app/FontLoader.h"
#include "app/MessageBus.h"
#include "app/PowerEvents.h"
#include "app/ProgramFolder.h"
#include "app/ProgramOptions.h"
#include "app/SingleInstance.h"
#include "editors/EditorControls.h"
#include "focus/FocusSession.h"
#include "sim/SimAudioLibrary.h"
#include "audio/LinuxAudioLibrary.h"
#include "profiles/DeviceKinds.h"
#include "service/DeviceLock.h"
#include "transport/DeviceEntry.h"
#include "sim/SimDemoDevices.h"
#include "transport/CompositeHidBackend.h"
#include "transport/HidDevice.h"
#include "transport/HidapiBackend.h"
#include "transport/DevNodeWatcher.h"
#include "transport/HotplugFallback.h"
#include "transport/UdevHotplugMonitor.h"
#include "ui/CResourceManager.h"
#include "ui/CustomControls.h"
#include "ui/QtDispatcher.h"
#include "ui/SkinStyle.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSystemTrayIcon>

#include <cstdio>
#include <memory>

namespace {

/// The longest a start of the window waits for a t47ctl that works on the devices alone (its own
/// discovery and write time-outs end it well before).
constexpr std::chrono::minutes kCommandLineWait{2};

void ListCollections(t47::HidBackend& backend)
{
    t47::HidDevice probe(backend);
    if (!probe.EnumeratePaths()) {
        std::fprintf(stderr, "t47: the HID interfaces could not be listed\n");
        return;
    }
    std::printf("%-56s %-11s %-11s %s\n", "path", "usage", "in/out/feat", "");
    int count = 0;
    while (const std::string* path = probe.NextPath()) {
        ++count;
        if (!probe.Open(*path, true, false, true, false)) {
            std::printf("%-56s (cannot open: no access or unreadable descriptor)\n", path->c_str());
            continue;
        }
        const t47::HidCaps& caps = probe.Caps();
        std::printf("%-56s %04x:%04x   %u/%u/%u\n", path->c_str(), caps.usagePage, caps.usage,
                    caps.inputReportByteLength, caps.outputReportByteLength, caps.featureReportByteLength);
        probe.Close();
    }
    if (count == 0)
        std::printf("(no HID collections found)\n");
}

QStringList RawArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

/// The devices the program talks to: the machine's, and with --demo the simulated ones too. The
/// simulated devices stay plugged while this lives.
struct Backends
{
    explicit Backends(bool demo)
    {
        backend.Add(real);
        hotplug.push_back(&hidrawNews);
        if (demo) {
            devices = t47::sim::PlugDemoDevices(simulated);
            backend.Add(simulated);
            hotplug.push_back(&simulated);
            // The simulated headset's audio chip answers through the emulated chip library.
            audio = std::make_unique<t47::sim::SimAudioLibrary>(devices.headset);
        } else {
            // A real headset is a USB audio card: its levels and mutes go through the card's mixer.
            for (const t47::SupportedRow& row : t47::kSupportedDevices)
                if (row.kindCode == t47::kKindHeadset)
                    audio = std::make_unique<t47::LinuxAudioLibrary>(t47::MakeAlsaSoundCards(), row.vendorId,
                                                                     row.productId);
        }
    }

    t47::HidapiBackend real;
    t47::sim::SimHidBackend simulated;
    t47::CompositeHidBackend backend;
    t47::UdevHotplugMonitor udev;
    // Without udev (containers) the device folder's watch brings the news instead of a 100 ms pass.
    t47::DevNodeWatcher devNodes;
    t47::HotplugFallback hidrawNews{{&udev, &devNodes}};
    std::vector<t47::HotplugSource*> hotplug;
    t47::sim::DemoDevices devices;
    std::unique_ptr<t47::AudioConfigLibrary> audio;
};

int RunWindow(QApplication& app, Backends& backends, bool hidden)
{
    t47::MessageBusHost bus;
    if (!bus.Listen())
        std::fprintf(stderr, "t47: the message bus could not be opened; outside programs cannot reach it\n");
    t47::ui::ApplySkinStyle(app);
    t47::ui::RegisterCustomControls();
    t47::RegisterEditorControls();

    t47::ui::QtDispatcher dispatcher;
    // The light recorder is built beside the program; without it there is no audio lighting.
    const QString recorder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("t47-recorder"));
    // Profiles follow the application in front where the desktop tells which one it is.
    const std::unique_ptr<t47::focus::FocusWatcher> focus =
        t47::focus::OpenFocusWatcher(t47::focus::SessionEnvironment::FromProcess());
    t47::CMainWnd window({backends.backend, dispatcher, &bus, backends.audio.get(),
                          QFileInfo(recorder).isExecutable() ? recorder : QString(), {}, backends.hotplug,
                          focus.get()});
    if (!window.Create()) {
        std::fprintf(stderr, "t47: the main window's layout is missing\n");
        return 0;
    }
    // Scripts, shell extensions and t47ctl reach the running program here.
    t47::ConfiguratorBus configurator(window.Service());
    configurator.Register();
    QObject::connect(
        &bus, &t47::MessageBusHost::MessageReceived, &window,
        [&window](const t47::BusMessage& message, const QString&) { window.OnBusMessage(message); });
    t47::PowerEvents power;
    QObject::connect(&power, &t47::PowerEvents::powerChanged, &window, &t47::CMainWnd::OnPowerEvent);
    QObject::connect(&window, &t47::CMainWnd::quitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    window.CenterWindow();
    // Started at log-in, the program waits in the tray; without a tray nothing could bring it up.
    if (!hidden || !QSystemTrayIcon::isSystemTrayAvailable())
        window.show();
    app.exec();
    window.StopWorkers();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const t47::ProgramOptions early = t47::ParseProgramOptions(RawArguments(argc, argv));
    if (early.help) {
        std::printf("%s", t47::kUsage);
        return 0;
    }
    if (early.list) {
        Backends backends(early.demo);
        ListCollections(backends.backend);
        return 0;
    }

    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const t47::ProgramOptions options = t47::ParseProgramOptions(app.arguments().mid(1));
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "t47: unknown option %s\n%s", qPrintable(options.error), t47::kUsage);
        return 2;
    }

    const t47::ProgramFonts fonts(t47::FontFolder());
    t47::SingleInstance instance;
    if (!instance.Acquire()) {
        // Another start of the program is running: it comes forward, this one ends.
        t47::SingleInstance::ActivateRunning();
        return 0;
    }
    // A t47ctl that works on the devices alone finishes first; from here on the window holds the
    // devices and t47ctl goes through its session-bus interface.
    t47::service::DeviceLock devices;
    if (!devices.TryAcquire()) {
        std::fprintf(stderr, "t47: waiting for t47ctl to finish with the devices\n");
        if (!devices.Acquire(kCommandLineWait))
            std::fprintf(stderr, "t47: t47ctl still holds the devices; starting anyway\n");
    }
    Backends backends(options.demo);
    return RunWindow(app, backends, options.hidden);
}
