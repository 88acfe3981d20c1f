/*
 * Keeps numbered timers of a control as QTimer children of that control, each found again by an
 * object name built from its id, so no table is kept and the timers go with the control. Set
 * creates a timer or restarts it. Its timeout calls Fire, which hands the id to OnControlTimer
 * when the control implements ControlTimerTarget, and otherwise sends a timer notification. Kill
 * and KillAll stop timers and schedule their deletion.
 */
#include "ui/ControlTimers.h"

#include "ui/CPaintManagerUI.h"
#include "ui/NotifyTypes.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace t47::ui::ControlTimers {
namespace {

QString TimerObjectName(int id)
{
    return QStringLiteral("t47_control_timer_%1").arg(id);
}

QTimer* FindTimer(const QWidget* control, int id)
{
    if (control == nullptr)
        return nullptr;
    return control->findChild<QTimer*>(TimerObjectName(id), Qt::FindDirectChildrenOnly);
}

} // namespace

bool Set(QWidget* control, int id, int intervalMs)
{
    if (control == nullptr || intervalMs <= 0)
        return false;
    QTimer* timer = FindTimer(control, id);
    if (timer == nullptr) {
        timer = new QTimer(control);
        timer->setObjectName(TimerObjectName(id));
        QObject::connect(timer, &QTimer::timeout, control,
                         [target = QPointer<QWidget>(control), id] { Fire(target, id); });
    }
    timer->start(intervalMs);
    return true;
}

bool Kill(QWidget* control, int id)
{
    QTimer* timer = FindTimer(control, id);
    if (timer == nullptr)
        return false;
    timer->stop();
    timer->deleteLater();
    // Clearing the name at once keeps FindTimer from returning this timer before deleteLater
    // removes it, so a Set right after Kill makes a fresh timer.
    timer->setObjectName(QString());
    return true;
}

void KillAll(QWidget* control)
{
    if (control == nullptr)
        return;
    for (QTimer* timer : control->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (timer->objectName().startsWith(QLatin1String("t47_control_timer_"))) {
            timer->stop();
            timer->setObjectName(QString());
            timer->deleteLater();
        }
    }
}

int Interval(const QWidget* control, int id)
{
    const QTimer* timer = FindTimer(control, id);
    return timer != nullptr && timer->isActive() ? timer->interval() : -1;
}

void Fire(QWidget* control, int id)
{
    if (control == nullptr)
        return;
    if (auto* target = dynamic_cast<ControlTimerTarget*>(control)) {
        target->OnControlTimer(id);
        return;
    }
    SendNotify(control, notify::kTimer, id);
}

} // namespace t47::ui::ControlTimers
