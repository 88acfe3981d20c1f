// t47ctl: every setting of the device family from the command line. With the program running it
// goes through the program; otherwise it finds the devices itself, does the work and ends once the
// change has reached them. --demo works on simulated devices in this process.

#include "audio/LinuxAudioLibrary.h"
#include "audio/MixerControls.h"
#include "ctl/Commands.h"
#include "ctl/LocalTarget.h"
#include "ctl/RunningProgram.h"
#include "profiles/DeviceKinds.h"
#include "report/HardwareReport.h"
#include "service/DeviceLock.h"
#include "service/HeadlessDesk.h"
#include "service/OwnerLoop.h"
#include "sim/SimAudioLibrary.h"
#include "sim/SimDemoDevices.h"
#include "transport/DeviceAccess.h"
#include "transport/DeviceEntry.h"
#include "transport/HidapiBackend.h"

#include <iostream>

namespace {

using namespace std::chrono_literals;
using t47::ctl::kExitDeviceFailed;

constexpr auto kDiscoveryTime = 20s;
/// How long a command waits for another command line that works on the devices alone.
constexpr auto kLockWait = 30s;

int RunOnDesk(const t47::ctl::Invocation& call, t47::HidBackend& backend, t47::AudioConfigLibrary* audio)
{
    t47::service::OwnerLoop loop;
    t47::service::HeadlessDesk desk(backend, loop, audio);
    if (!desk.Start(kDiscoveryTime)) {
        std::cerr << "t47ctl: the devices did not answer in time\n";
        return kExitDeviceFailed;
    }
    t47::ctl::LocalTarget target(desk, loop);
    const int code = t47::ctl::RunCommand(call, target, t47::ctl::LanguageText::Load(t47::ctl::LanguageText::EnglishFile()),
                                          std::cout, std::cerr);
    desk.Stop();
    return code;
}

int RunDemo(const t47::ctl::Invocation& call)
{
    t47::sim::SimHidBackend backend;
    const t47::sim::DemoDevices devices = t47::sim::PlugDemoDevices(backend);
    t47::sim::SimAudioLibrary audio(devices.headset);
    return RunOnDesk(call, backend, &audio);
}

/// "report [FILE] [--probe] [--with-serials]": the hardware report t47 --report writes. It never
/// writes to a device, so it needs neither the running program nor the devices' lock.
int WriteReport(const t47::ctl::Invocation& call)
{
    t47::report::ReportOptions options;
    options.programVersion = T47_VERSION;
    std::string file;
    for (const std::string& argument : call.args) {
        if (argument == "--probe")
            options.probe = true;
        else if (argument == "--with-serials")
            options.withSerials = true;
        else if (file.empty() && !argument.empty() && argument[0] != '-')
            file = argument;
        else {
            std::cerr << "t47ctl: report takes [FILE] [--probe] [--with-serials], not \"" << argument << "\"\n";
            return t47::ctl::kExitUsage;
        }
    }
    t47::HidapiBackend real;
    t47::sim::SimHidBackend simulated;
    t47::sim::DemoDevices devices;
    if (call.demo)
        devices = t47::sim::PlugDemoDevices(simulated);
    else
        options.hidrawIdentities = [&real] { return real.Identities(); };
    t47::HidBackend& backend = call.demo ? static_cast<t47::HidBackend&>(simulated) : real;
    const t47::report::HardwareReport report = t47::report::BuildHardwareReport(backend, options);
    std::string error;
    if (!t47::report::WriteHardwareReport(report, file, error)) {
        std::cerr << "t47ctl: " << error << "\n";
        return kExitDeviceFailed;
    }
    return t47::ctl::kExitDone;
}

int RunAlone(const t47::ctl::Invocation& call, t47::service::DeviceLock& lock)
{
    (void)lock; // held for as long as this runs
    t47::HidapiBackend backend;
    // A supported device this user may not open is absent from the list: say so, with the fix.
    if (call.noun == "list")
        if (const std::vector<t47::RefusedNode> refused = t47::FindRefusedNodes(backend); !refused.empty())
            std::cerr << t47::PermissionNoticeText(refused, t47::UdevRuleInstalled()) << "\n";
    std::unique_ptr<t47::AudioConfigLibrary> audio;
    for (const t47::SupportedRow& row : t47::kSupportedDevices)
        if (row.kindCode == t47::kKindHeadset)
            audio = std::make_unique<t47::LinuxAudioLibrary>(t47::MakeAlsaSoundCards(), row.vendorId, row.productId);
    return RunOnDesk(call, backend, audio.get());
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const t47::ctl::Parsed parsed = t47::ctl::ParseCommandLine(arguments);
    if (!parsed.invocation) {
        std::cerr << "t47ctl: " << parsed.error << "\n";
        return t47::ctl::kExitUsage;
    }
    const t47::ctl::Invocation& call = *parsed.invocation;
    if (call.version) {
        std::cout << "t47ctl " << T47_VERSION << "\n";
        return 0;
    }
    if (call.help) {
        std::cout << t47::ctl::HelpText(call.noun);
        return 0;
    }
    if (call.noun == "report")
        return WriteReport(call);
    if (call.demo)
        return RunDemo(call);

    // The window (or another command line) holds the devices: go through the running program.
    t47::service::DeviceLock lock;
    if (!lock.TryAcquire()) {
        if (std::unique_ptr<t47::ctl::Target> running = t47::ctl::ConnectToRunningProgram())
            return t47::ctl::RunCommand(call, *running,
                                        t47::ctl::LanguageText::Load(t47::ctl::LanguageText::EnglishFile()),
                                        std::cout, std::cerr);
        if (!lock.Acquire(kLockWait)) {
            std::cerr << "t47ctl: another program holds the devices and cannot be reached\n";
            return kExitDeviceFailed;
        }
    }
    return RunAlone(call, lock);
}
