#pragma once
// One notification: what happened (type), to which control (sender, routed by its name), and two
// integer parameters whose meaning depends on the type.

#include <QPointer>
#include <QString>
#include <QWidget>

namespace t47::ui {

struct TNotifyUI
{
    QString type;
    /// Name of the virtual window (nearest "virtualwnd" property of the sender or its ancestors).
    QString virtualWnd;
    QPointer<QWidget> sender;
    /// The sender's object name when the notification was sent.
    QString senderName;
    qintptr wParam = 0;
    qintptr lParam = 0;

    bool IsType(QLatin1String t) const { return type == t; }
    /// Control names compare without regard to case.
    bool SenderIs(const QString& name) const { return senderName.compare(name, Qt::CaseInsensitive) == 0; }
    bool SenderIs(QLatin1String name) const { return senderName.compare(name, Qt::CaseInsensitive) == 0; }
};

} // namespace t47::ui
