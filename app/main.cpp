// t47: the configuration program of the T-47 device family. One instance per user: a second start
// asks the running one to come forward and ends. --demo plugs the simulated devices in beside the
// real ones (with what they kept from the last run; --demo-reset as new); --list prints the HID
// collections found and ends; --report writes the hardware report and ends; --read-only lets
// nothing but reads reach a device. T47_TRACE=FILE records every packet.

#include "app/CMainWnd.h"
#include "app/ConfiguratorBus.h"
#include "app/SdkServerChoice.h"
#include "app/SdkServerHost.h"
#include "app/FontLoader.h"
#include "app/LightRecorderHost.h"
#include "bus/MessageBus.h"
#include "app/PowerEvents.h"
#include "app/ProgramFolder.h"
#include "app/ProgramOptions.h"
#include "app/ReadOnlySetting.h"
#include "app/SingleInstance.h"
#include "editors/EditorControls.h"
#include "focus/FocusSession.h"
#include "sim/SimAudioLibrary.h"
#include "audio/LinuxAudioLibrary.h"
#include "profiles/DeviceKinds.h"
#include "report/HardwareReport.h"
#include "service/DeviceLock.h"
#include "transport/DeviceEntry.h"
#include "sim/SimDemoDevices.h"
#include "sim/SimKeptMemory.h"
#include "transport/CompositeHidBackend.h"
#include "transport/HidDevice.h"
#include "transport/HidapiBackend.h"
#include "transport/PacketTrace.h"
#include "transport/ReadOnlyGate.h"
#include "transport/DevNodeWatcher.h"
#include "transport/HotplugFallback.h"
#include "transport/UdevHotplugMonitor.h"
#include "ui/CResourceManager.h"
#include "ui/CustomControls.h"
#include "ui/QtDispatcher.h"
#include "ui/SkinStyle.h"

#include <QApplication>
#include <QSystemTrayIcon>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
/// simulated devices stay plugged while this lives. Everything reaches them through the packet
/// trace (when T47_TRACE names a file) and the read-only gate, in that order from the devices up.
struct Backends
{
    explicit Backends(const t47::ProgramOptions& options)
    {
        if (const char* traceFile = std::getenv("T47_TRACE"); traceFile != nullptr && *traceFile != '\0') {
            if (t47::TraceSink sink = t47::FileTraceSink(traceFile))
                trace = std::make_unique<t47::TracingBackend>(backend, std::move(sink));
            else
                std::fprintf(stderr, "t47: the packet trace %s could not be opened\n", traceFile);
        }
        gate = std::make_unique<t47::ReadOnlyGate>(trace ? static_cast<t47::HidBackend&>(*trace) : backend);
        backend.Add(real);
        hotplug.push_back(&hidrawNews);
        if (options.demo) {
            // The simulated devices remember their settings between runs, as real devices do.
            const std::filesystem::path kept = t47::sim::DemoStateFolder();
            if (options.demoReset && !kept.empty()) {
                std::error_code error;
                std::filesystem::remove_all(kept, error);
                if (error)
                    std::fprintf(stderr, "t47: %s could not be emptied: %s\n", kept.string().c_str(),
                                 error.message().c_str());
            }
            devices = t47::sim::PlugDemoDevices(simulated, kept);
            backend.Add(simulated);
            hotplug.push_back(&simulated);
            // The simulated headset's audio chip answers through the emulated chip library.
            auto chip = std::make_unique<t47::sim::SimAudioLibrary>(devices.headset);
            if (!kept.empty())
                chip->KeepStateIn(t47::sim::DemoAudioStateFile(kept));
            audio = std::move(chip);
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
    std::unique_ptr<t47::TracingBackend> trace;
    std::unique_ptr<t47::ReadOnlyGate> gate; ///< what the window uses
};

int WriteReport(const t47::ProgramOptions& options)
{
    Backends backends(options);
    t47::report::ReportOptions settings;
    settings.programVersion = T47_VERSION;
    settings.probe = options.probe;
    settings.withSerials = options.withSerials;
    settings.hidrawIdentities = [&backends] { return backends.real.Identities(); };
    const t47::report::HardwareReport report = t47::report::BuildHardwareReport(backends.backend, settings);
    std::string error;
    if (!t47::report::WriteHardwareReport(report, options.reportFile.toStdString(), error)) {
        std::fprintf(stderr, "t47: %s\n", error.c_str());
        return 1;
    }
    if (!options.reportFile.isEmpty())
        std::fprintf(stderr, "t47: the hardware report is in %s\n", qPrintable(options.reportFile));
    return 0;
}

int RunWindow(QApplication& app, Backends& backends, const t47::ProgramOptions& options)
{
    t47::MessageBusHost bus;
    if (!bus.Listen())
        std::fprintf(stderr, "t47: the message bus could not be opened; outside programs cannot reach it\n");
    t47::ui::ApplySkinStyle(app);
    t47::ui::RegisterCustomControls();
    t47::RegisterEditorControls();

    t47::ui::QtDispatcher dispatcher;
    // The light recorder is built beside the program; one that is missing or cannot be run is
    // reported when its start fails.
    const QString recorder = t47::LightRecorderHost::ProgramIn(QCoreApplication::applicationDirPath());
    // Profiles follow the application in front where the desktop tells which one it is.
    const std::unique_ptr<t47::focus::FocusWatcher> focus =
        t47::focus::OpenFocusWatcher(t47::focus::SessionEnvironment::FromProcess());
    t47::CMainWnd window({*backends.gate, dispatcher, &bus, backends.audio.get(),
                          recorder, {}, backends.hotplug,
                          focus.get(), backends.gate.get()});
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
    // Lighting programs reach the devices while the window runs, and no longer: asked on the
    // command line for this run, or kept switched on in the settings window.
    auto sdkServer = std::make_unique<t47::SdkServerHost>(window, dispatcher);
    const t47::SdkServerChoice sdkChoice = t47::LoadSdkServerChoice();
    const int sdkPort = options.sdkServerPort != 0 ? options.sdkServerPort : sdkChoice.enabled ? sdkChoice.port : 0;
    if (sdkPort != 0) {
        QString error;
        if (sdkServer->Start("127.0.0.1", static_cast<uint16_t>(sdkPort), &error))
            std::fprintf(stderr, "t47: lighting programs can connect on 127.0.0.1:%d\n", sdkPort);
        else
            std::fprintf(stderr, "t47: the lighting program server could not use port %d: %s\n", sdkPort,
                         qPrintable(error));
    }
    window.CenterWindow();
    // Started at log-in, the program waits in the tray; without a tray nothing could bring it up.
    if (!options.hidden || !QSystemTrayIcon::isSystemTrayAvailable())
        window.show();
    app.exec();
    sdkServer.reset(); // its frames go to the devices: it ends before their workers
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
    if (early.report) {
        // The report runs without Qt, so no Qt option is left to take out of the arguments.
        if (!early.error.isEmpty()) {
            std::fprintf(stderr, "t47: unknown option %s\n%s", qPrintable(early.error), t47::kUsage);
            return 2;
        }
        return WriteReport(early);
    }
    if (early.list) {
        Backends backends(early);
        ListCollections(backends.backend);
        return 0;
    }

    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const t47::ProgramOptions options = t47::ParseProgramOptions(app.arguments().mid(1));
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "t47: %s: unknown option, or one that needs --report\n%s", qPrintable(options.error),
                     t47::kUsage);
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
    Backends backends(options);
    // The command line turns read-only mode on for this run; the settings window's choice holds
    // until it is changed there.
    backends.gate->SetReadOnly(options.readOnly || t47::SavedReadOnlyChoice());
    return RunWindow(app, backends, options);
}
