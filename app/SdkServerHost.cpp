/*
 * Runs the OpenRGB SDK server over the main window's connected devices: a device source built on
 * the UI dispatcher is fed the devices of the window's pages, and a server on that source is
 * started, replaced or stopped as the saved choice changes. Programs taking control of a device
 * are shown in its lighting panel and re-emitted as controlChanged, and every start, failure and
 * stop is reported to the choice notifier.
 */
#include "app/SdkServerHost.h"

#include "app/CMainWnd.h"
#include "app/SdkServerChoice.h"
#include "editors/CDevicePageUI.h"
#include "editors/CLightControlUI.h"
#include "profiles/AppFolders.h"

namespace t47 {

SdkServerHost::SdkServerHost(CMainWnd& window, Dispatcher& ui) : window_(window)
{
    source_ = std::make_unique<sdkdevices::DeviceSdkSource>(
        ui, DefaultLightTable::Load(DefaultLightTable::PathIn(DefaultDataFolder())));
    source_->SetControlListener([this](CBrevantoUSBDevice& device, const std::string& program) {
        const QString name = QString::fromStdString(program);
        // The device's lighting panel says which program drives it.
        for (const DevicePageRecord& record : window_.DevicePages())
            if (record.device == &device)
                if (auto* page = qobject_cast<CDevicePageUI*>(record.page))
                    if (CLightControlUI* panel = page->LightPanel())
                        panel->ShowControllingProgram(name);
        emit controlChanged(&device, name);
    });
    // A mode a program applied is shown on the device's page as the user's own would be.
    source_->SetLightListener([](CBrevantoUSBDevice& device) { device.RefreshPanel(); });
    connect(&window_, &CMainWnd::devicesChanged, this, &SdkServerHost::UpdateDevices);
    connect(&SdkServerChoiceNotifier::Instance(), &SdkServerChoiceNotifier::changed, this,
            [this](const SdkServerChoice& choice) { Apply(choice.enabled, choice.port); });
    // Fills the source with the devices present before any devicesChanged arrives.
    UpdateDevices();
}

SdkServerHost::~SdkServerHost()
{
    Stop();
}

bool SdkServerHost::Start(const std::string& address, uint16_t port, QString* error)
{
    // Only one server lives at a time; the old one is stopped even when the new start then fails.
    Stop();
    sdk::SdkServerOptions options;
    options.address = address;
    options.port = port;
    auto server = std::make_unique<sdk::SdkServer>(*source_, options);
    std::string reason;
    if (!server->Start(&reason)) {
        if (error)
            *error = QString::fromStdString(reason);
        SdkServerChoiceNotifier::Instance().ReportState(false, port, QString::fromStdString(reason));
        return false;
    }
    server_ = std::move(server);
    // On success the server's own Port() is reported; a failure above reports the requested port
    // with its reason.
    SdkServerChoiceNotifier::Instance().ReportState(true, server_->Port(), {});
    return true;
}

void SdkServerHost::Apply(bool enabled, int port)
{
    if (!enabled) {
        Stop();
        SdkServerChoiceNotifier::Instance().ReportState(false, 0, {});
        return;
    }
    // Saving the same enabled choice again leaves a running server as it is.
    if (Running() && Port() == port)
        return;
    Start("127.0.0.1", static_cast<uint16_t>(port));
}

void SdkServerHost::Stop()
{
    if (server_)
        server_->Stop();
    server_.reset();
}

QString SdkServerHost::ControllingProgram(const CBrevantoUSBDevice* device) const
{
    return QString::fromStdString(source_->DirectOwner(device));
}

void SdkServerHost::UpdateDevices()
{
    std::vector<CBrevantoUSBDevice*> connected;
    for (const DevicePageRecord& record : window_.DevicePages())
        if (record.device != nullptr && record.device->Channel().IsConnected())
            connected.push_back(record.device);
    source_->SetDevices(connected);
}

} // namespace t47
