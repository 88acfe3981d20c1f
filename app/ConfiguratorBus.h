#pragma once
// The running program's session-bus interface org.t47.Configurator: the device service's
// operations with typed arguments, and its change events as signals, for scripts, shell extensions
// and t47ctl. Calls arrive on the UI thread, the service's owner thread; a refused request is a
// D-Bus error named after its outcome (see ctl/BusNames.h), its message the reason.
// The interface is described in docs/dbus.md.

#include "service/DeviceService.h"

#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <map>

namespace t47 {

class ConfiguratorBus final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.t47.Configurator")

  public:
    explicit ConfiguratorBus(service::DeviceService& service, QObject* parent = nullptr);
    ~ConfiguratorBus() override;

    /// Offers the interface on the session bus; false (with the reason on stderr) when the bus
    /// is not there or another program has the name.
    bool Register();

  public slots:
    QList<int> Devices();
    QVariantMap Describe(int device);
    int Find(const QString& selector);

    QStringList Profiles(int device, int& active);
    void UseProfile(int device, const QString& name);
    void NewProfile(int device, const QString& name);
    void CopyProfile(int device, const QString& name, const QString& newName);
    void RenameProfile(int device, const QString& name, const QString& newName);
    void DeleteProfile(int device, const QString& name);
    void ExportProfile(int device, const QString& name, const QString& file);
    void ImportProfile(int device, const QString& file);
    void ResetProfile(int device);

    QVariantMap Lighting(int device);
    QList<QVariantMap> Effects(int device);
    void SetLighting(int device, const QVariantMap& request);

    QVariantMap Dpi(int device);
    int SetDpi(int device, int dpi);
    void SetDpiStages(int device, const QList<int>& dpis);
    int ReportRate(int device);
    void SetReportRate(int device, int hertz);

    /// The keys the device's picture shows: their numbers, and their functions and factory
    /// functions as (type << 16 | high << 8 | low).
    QList<int> Keys(int device, QList<uint>& current, QList<uint>& defaults);
    QStringList MacroNames(int device);
    void SetKey(int device, int key, uint function);
    void DefaultKey(int device, int key);

    /// Answers once the writes queued for the device have reached it, with an error when one
    /// asked for over the bus was refused meanwhile.
    void WaitForWrites(int device);

  signals:
    void DeviceAdded(int device);
    void DeviceRemoved(int device);
    void ProfileChanged(int device, const QString& name, int origin);
    void ProfilesChanged(int device, int origin);
    void SettingChanged(int device, const QString& what, int origin);
    void WriteProgress(int device, const QString& what, uint done, uint total, int origin);
    void WriteFailed(int device, const QString& what, int result, int origin);

  private:
    void OnEvent(const service::ServiceEvent& event);
    /// False after sending the error of a refused result.
    bool Check(const service::Result& result);
    void AnswerWhenWritten(int device, const QDBusMessage& call);

    service::DeviceService& service_;
    int subscription_ = 0;
    std::map<int, std::string> failedWrites_; ///< per device: a part asked for over the bus that failed
};

} // namespace t47
