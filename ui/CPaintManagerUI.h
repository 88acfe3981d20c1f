#pragma once
// Per-window manager of the controls of one layout tree: it turns the controls' Qt signals and
// events into notifications routed by control name, finds controls by name, runs control timers
// and keeps the window's DPI value.
//
// Qt signal or event              -> notification (wParam, lParam)
//   button clicked                -> "click"
//   checkable button toggled      -> "selectchanged"
//   combo current index changed   -> "itemselect" (new index, previous index)
//   list widget current row       -> "itemselect" (new row, previous row); item clicked -> "itemclick";
//                                    item activated -> "itemactivate" (row)
//   slider value while dragged    -> "movevaluechanged"; value set by the user -> "valuechanged"
//                                    (values set by code send nothing)
//   line edit edited by the user  -> "textchanged"; Return -> "return"
//   focus in / out                -> "setfocus" / "killfocus"
//   context menu on a control whose "menu" property is true -> "menu"
//   host first shown              -> "windowinit" (posted); host resized -> "windowsize"
// Controls without a name, or with Qt's internal "qt_" names, send nothing.
// Checkable buttons that share a "group" property form one exclusive group per window.

#include "ui/ControlTimers.h"
#include "ui/TNotifyUI.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <functional>

class QAbstractButton;
class QButtonGroup;

namespace t47::ui {

class CPaintManagerUI : public QObject
{
    Q_OBJECT

  public:
    using Notifier = std::function<void(TNotifyUI&)>;

    /// Manages the controls under `host` (the window, or any widget hosting a layout).
    explicit CPaintManagerUI(QWidget* host);
    ~CPaintManagerUI() override;

    /// The manager of the nearest ancestor host of `widget` (itself included), or nullptr.
    static CPaintManagerUI* FromWidget(const QWidget* widget);

    QWidget* GetHost() const { return m_host; }
    /// The root control of the host's layout: sender of "windowinit" and "windowsize".
    void SetRoot(QWidget* root) { m_root = root; }
    QWidget* GetRoot() const;

    /// Notifiers receive every notification in the order they were added. Returns an id for removal.
    /// A host still sends notifications (focus changes) while it is destroyed: remove a notifier
    /// before what it uses dies.
    int AddNotifier(Notifier notifier);
    void RemoveNotifier(int id);

    void SendNotify(QWidget* sender, const QString& type, qintptr wParam = 0, qintptr lParam = 0,
                    bool async = false);
    void SendNotify(TNotifyUI msg, bool async = false);

    /// First control named `name` (any letter case) in the host's tree, in tree order.
    QWidget* FindControl(const QString& name) const;
    template <class T> T* FindControl(const QString& name) const
    {
        return qobject_cast<T*>(FindControl(name));
    }
    /// Every control named `name` (any letter case), in tree order.
    QList<QWidget*> FindControls(const QString& name) const;
    /// First control named `name` (any letter case) below `parent`.
    static QWidget* FindSubControlByName(const QWidget* parent, const QString& name);

    /// Connects the controls of `root`'s tree. Controls added later to a hooked tree are connected
    /// when they are polished or when the event loop next runs; call this to connect them at once.
    void HookTree(QWidget* root);

    bool SetTimer(QWidget* control, int id, int intervalMs)
    {
        return ControlTimers::Set(control, id, intervalMs);
    }
    bool KillTimer(QWidget* control, int id) { return ControlTimers::Kill(control, id); }
    void KillTimers(QWidget* control) { ControlTimers::KillAll(control); }

    int GetDPI() const { return m_dpi; }
    /// Stores `dpi` when it is one of the allowed values; otherwise stores 96 and returns false.
    bool SetDPI(int dpi);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Deliver(TNotifyUI& msg);
    void HookControl(QWidget* control);
    void HookButton(QAbstractButton* button);
    void HookSignals(QWidget* control);
    void HandleFocus(QWidget* control, QEvent* event);
    static QString VirtualWndOf(const QWidget* control);

    QWidget* m_host;
    QWidget* m_root = nullptr;
    QList<QPair<int, Notifier>> m_notifiers;
    int m_nextNotifierId = 1;
    QSet<QObject*> m_hooked;
    QHash<QString, QButtonGroup*> m_groups;
    int m_dpi = 96;
    bool m_windowInitSent = false;
};

/// Sends a notification from `sender` through the manager of its window; nothing when it has none.
void SendNotify(QWidget* sender, const QString& type, qintptr wParam = 0, qintptr lParam = 0);

} // namespace t47::ui
