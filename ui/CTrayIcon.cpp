/*
 * Wraps a QSystemTrayIcon for one owner window. CreateTrayIcon records the owner and the message,
 * builds the icon once and connects its activation to HandleActivation. HandleActivation turns
 * Qt's activation reason into a mouse-message code and posts it to the owner under that message.
 * Whether a tray exists comes from a process-wide probe that tests can replace, and both
 * IsSystemTrayAvailable and HideWindow ask it.
 */
#include "ui/CTrayIcon.h"

#include "ui/WindowImplBase.h"

namespace t47::ui {
namespace {

std::function<bool()>& TrayProbe()
{
    // Function-local static, shared by every CTrayIcon; while it holds no function, Qt's own
    // answer is used.
    static std::function<bool()> probe;
    return probe;
}

qintptr MouseMessageOf(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return kMouseLeftButtonUp;
    case QSystemTrayIcon::Context:
        return kMouseRightButtonUp;
    case QSystemTrayIcon::DoubleClick:
        return kMouseLeftButtonDoubleClick;
    case QSystemTrayIcon::MiddleClick:
        return kMouseMiddleButtonUp;
    case QSystemTrayIcon::Unknown:
        break;
    }
    // Unknown, and any reason not listed above, maps to 0, which HandleActivation takes as nothing
    // to report.
    return 0;
}

} // namespace

CTrayIcon::CTrayIcon(QObject* parent) : QObject(parent) {}

CTrayIcon::~CTrayIcon() = default;

bool CTrayIcon::IsSystemTrayAvailable()
{
    if (TrayProbe())
        return TrayProbe()();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void CTrayIcon::SetSystemTrayProbe(std::function<bool()> probe)
{
    TrayProbe() = std::move(probe);
}

bool CTrayIcon::CreateTrayIcon(WindowImplBase* owner, const QIcon& icon, const QString& toolTip,
                               unsigned message)
{
    // Owner and message are stored before the tray check, so they are kept even when the call
    // returns false.
    m_owner = owner;
    m_message = message;
    if (!IsSystemTrayAvailable())
        return false;
    // The icon is built and connected only once; a second call only updates the picture and
    // tooltip, so a click is never posted twice.
    if (!m_icon) {
        m_icon = std::make_unique<QSystemTrayIcon>();
        connect(m_icon.get(), &QSystemTrayIcon::activated, this, &CTrayIcon::HandleActivation);
    }
    m_icon->setIcon(icon);
    m_icon->setToolTip(toolTip);
    m_icon->show();
    return true;
}

void CTrayIcon::DeleteTrayIcon()
{
    m_icon.reset();
}

bool CTrayIcon::IsVisible() const
{
    return m_icon && m_icon->isVisible();
}

void CTrayIcon::SetToolTip(const QString& toolTip)
{
    if (m_icon)
        m_icon->setToolTip(toolTip);
}

void CTrayIcon::SetIcon(const QIcon& icon)
{
    if (m_icon)
        m_icon->setIcon(icon);
}

void CTrayIcon::HandleActivation(QSystemTrayIcon::ActivationReason reason)
{
    const qintptr mouseMessage = MouseMessageOf(reason);
    // m_owner is a QPointer, so after the owner is destroyed it reads as null and nothing is
    // posted.
    if (m_owner && mouseMessage != 0)
        m_owner->PostMessage(m_message, 0, mouseMessage);
}

void CTrayIcon::HideWindow(QWidget* window)
{
    if (window == nullptr)
        return;
    if (IsSystemTrayAvailable())
        window->hide();
    else
        window->showMinimized();
}

} // namespace t47::ui
