#pragma once
// Base of the program's windows: a frameless top-level window whose contents are a skin layout.
// A window names its layout file, receives every notification of its controls in Notify (the
// default runs the window's message map, then the system buttons), gets messages in
// HandleCustomMessage, and can run modally with a result.
//
// System buttons: "closebtn" closes (result 0), "minbtn" minimises, "maxbtn" maximises and
// "restorebtn" restores; "maxbtn" and "restorebtn" swap visibility with the window state (unless the
// layout hides both).
// The root control's "caption" property (a height in pixels) makes that top band drag the window.

#include "ui/CNotifyPump.h"
#include "ui/CPaintManagerUI.h"
#include "ui/WindowMessage.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QEventLoop;

namespace t47::ui {

class WindowImplBase : public QWidget
{
    Q_OBJECT

  public:
    /// `owner`: the window this one belongs to (centred on, kept above); nullptr for a free window.
    explicit WindowImplBase(QWidget* owner = nullptr, Qt::WindowFlags flags = Qt::Window);
    ~WindowImplBase() override;

    /// Builds the layout named by GetSkinFile() into the window and runs InitWindow. False when the
    /// layout cannot be built (the window stays empty).
    bool Create();
    bool IsCreated() const { return m_root != nullptr; }

    virtual QString GetWindowClassName() const = 0;
    virtual QString GetSkinFile() const = 0;

    CPaintManagerUI& PaintManager() { return *m_manager; }
    CNotifyPump& MessageMap() { return m_messageMap; }
    /// The root control of the layout (nullptr before Create).
    QWidget* GetRoot() const { return m_root; }

    QWidget* FindControl(const QString& name) const { return m_manager->FindControl(name); }
    template <class T> T* FindControl(const QString& name) const { return m_manager->FindControl<T>(name); }

    /// Handles the message at once and returns the handler's result.
    qintptr SendMessage(unsigned id, qintptr wParam = 0, qintptr lParam = 0, const QVariant& payload = {});
    /// Queues the message for the window's thread; callable from any thread. Dropped when the
    /// window is gone before it is handled.
    void PostMessage(unsigned id, qintptr wParam = 0, qintptr lParam = 0, const QVariant& payload = {});

    /// Shows the window modal to the application and returns the result given to Close (0 when the
    /// window is closed any other way, or destroyed meanwhile). Runs a local event loop until then.
    int ShowModal();
    /// Shows the window modal and calls `done` with the result when it closes; returns at once.
    /// `done` is not called when the window is destroyed without being closed.
    void ShowModalAsync(std::function<void(int)> done);
    /// Closes the window with `result`. The window may refuse (CanClose); false then.
    bool Close(int result = 0);
    int GetResult() const { return m_result; }

    /// Centres the window on its owner, or on its screen when it has none.
    void CenterWindow();
    /// The window's title (what the desktop's task bar and window list show) is the translation
    /// of language key `key`, now and after every language switch.
    void SetTitleKey(const QString& key);

    int GetDPI() const { return m_manager->GetDPI(); }
    bool SetDPI(int dpi) { return m_manager->SetDPI(dpi); }

  private:
    void ShowTitle();
    QString m_titleKey;

  signals:
    /// The window closed with this result.
    void windowClosed(int result);

  protected:
    /// Called after the layout is built.
    virtual void InitWindow() {}
    /// Creator for element names neither Qt nor the registry knows.
    virtual QWidget* CreateControl(const QString& name, QWidget* parent);
    /// Every notification of the window's controls. The default runs the message map and, for a
    /// "click" the map does not take, the system buttons.
    virtual void Notify(TNotifyUI& msg);
    /// Messages sent or posted to the window. Set `handled` to stop further handling.
    virtual qintptr HandleCustomMessage(WindowMessage& msg, bool& handled);
    /// Asked before the window closes; false keeps it open.
    virtual bool CanClose() { return true; }

    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OnSystemButton(TNotifyUI& msg);
    void UpdateMaxRestoreButtons();
    int CaptionHeight() const;

    CPaintManagerUI* m_manager;
    CNotifyPump m_messageMap;
    int m_notifierId = 0;
    QWidget* m_root = nullptr;
    int m_result = 0;
    int m_pendingResult = 0;
    bool m_closing = false;
    QPointer<QEventLoop> m_modalLoop;
    std::function<void(int)> m_modalDone;
    QPoint m_dragOffset;
    bool m_dragging = false;
};

} // namespace t47::ui
