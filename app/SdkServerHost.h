#pragma once
// The OpenRGB SDK server in the running program: the devices of the main window as controllers
// (sdk/DeviceSdkSource) served on a TCP port (sdk/SdkServer). It follows the window's device
// list and shows what lighting programs change on the devices' pages.

#include "sdk/DeviceSdkSource.h"
#include "sdk/SdkServer.h"

#include <QObject>
#include <QString>

#include <memory>

namespace t47 {

class CMainWnd;
class Dispatcher;

class SdkServerHost : public QObject
{
    Q_OBJECT

  public:
    SdkServerHost(CMainWnd& window, Dispatcher& ui);
    ~SdkServerHost() override;

    /// Starts serving on `address`:`port`; false with the reason in `error` when the port cannot
    /// be had. Starting a running server again restarts it on the new address.
    bool Start(const std::string& address, uint16_t port, QString* error = nullptr);
    /// Ends every connection; devices driven by a program return to their own effects.
    void Stop();
    bool Running() const { return server_ != nullptr; }
    uint16_t Port() const { return server_ ? server_->Port() : 0; }

    /// Follows the settings window's choice: starts on its port (127.0.0.1) or stops.
    void Apply(bool enabled, int port);

    /// The program driving the device's lighting, empty when none.
    QString ControllingProgram(const CBrevantoUSBDevice* device) const;

  signals:
    /// A program took a device's lighting over or let it go (empty name).
    void controlChanged(CBrevantoUSBDevice* device, const QString& program);

  private:
    void UpdateDevices();

    CMainWnd& window_;
    std::unique_ptr<sdkdevices::DeviceSdkSource> source_;
    std::unique_ptr<sdk::SdkServer> server_;
};

} // namespace t47
