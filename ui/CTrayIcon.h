#pragma once
// The program's tray icon. Clicks on it reach the owner window as a message (UM_TRAY_NOTIFY by
// default) whose lParam is the mouse message (left button up, right button up, left double click).
// Desktops without a system tray get no icon; HideWindow then minimises instead of hiding, so the
// window stays reachable (and closable) from the task bar.

#include "ui/WindowMessage.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

class QWidget;

namespace t47::ui {

class WindowImplBase;

class CTrayIcon : public QObject
{
    Q_OBJECT

  public:
    explicit CTrayIcon(QObject* parent = nullptr);
    ~CTrayIcon() override;

    /// Shows the icon with `toolTip`; clicks are sent to `owner` as `message`. False (and no icon)
    /// when the desktop has no system tray.
    bool CreateTrayIcon(WindowImplBase* owner, const QIcon& icon, const QString& toolTip,
                        unsigned message = UM_TRAY_NOTIFY);
    void DeleteTrayIcon();
    bool IsVisible() const;
    void SetToolTip(const QString& toolTip);
    void SetIcon(const QIcon& icon);

    /// Reports an activation of the icon to the owner, as a click on the icon does.
    void HandleActivation(QSystemTrayIcon::ActivationReason reason);

    static bool IsSystemTrayAvailable();
    /// Replaces the question "is there a system tray?" (tests; nullptr restores Qt's answer).
    static void SetSystemTrayProbe(std::function<bool()> probe);

    /// Hides `window` to the tray; without a tray it is minimised instead.
    static void HideWindow(QWidget* window);

  private:
    std::unique_ptr<QSystemTrayIcon> m_icon;
    QPointer<WindowImplBase> m_owner;
    unsigned m_message = UM_TRAY_NOTIFY;
};

} // namespace t47::ui
