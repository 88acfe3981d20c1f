/*
 * Subscribes to the login manager's PrepareForSleep signal on the system bus and re-emits each one
 * as powerChanged.
 */
#include "app/PowerEvents.h"

#include <QDBusConnection>

namespace t47 {
namespace {

constexpr char kService[] = "org.freedesktop.login1";
constexpr char kPath[] = "/org/freedesktop/login1";
constexpr char kInterface[] = "org.freedesktop.login1.Manager";
constexpr char kSignal[] = "PrepareForSleep";

} // namespace

PowerEvents::PowerEvents(QObject* parent) : QObject(parent)
{
    QDBusConnection system = QDBusConnection::systemBus();
    if (!system.isConnected())
        return;
    // The result of connect is kept, so Listening stays false when the system bus refuses the
    // subscription.
    listening_ = system.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                                QLatin1String(kSignal), this, SLOT(OnPrepareForSleep(bool)));
}

void PowerEvents::OnPrepareForSleep(bool suspending)
{
    emit powerChanged(suspending);
}

} // namespace t47
