#pragma once
// Hosts another window inside a layout: the hosted window is kept on the control's rectangle and is
// shown and hidden with the control. A hosted child is placed in the control's coordinates; a hosted
// top-level window is moved to the control's rectangle on the screen.

#include <QPointer>
#include <QWidget>

class QWindow;

namespace t47::ui {

class CWndUI : public QWidget
{
    Q_OBJECT

  public:
    explicit CWndUI(QWidget* parent = nullptr);

    /// Hosts `widget` as a child of this control. nullptr detaches.
    void Attach(QWidget* widget);
    /// Hosts a top-level `window` that stays a window and follows the control on the screen.
    void AttachWindow(QWidget* window);
    /// Hosts a native window (for example one of another process) inside the control.
    void AttachNative(QWindow* window);
    QWidget* GetHostedWindow() const { return m_hosted; }
    QWidget* Detach();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Place();

    QPointer<QWidget> m_hosted;
    QPointer<QWidget> m_watchedWindow;
};

} // namespace t47::ui
