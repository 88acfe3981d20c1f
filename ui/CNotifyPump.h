#pragma once
// A message map: notification type -> handler, plus named sub-pumps ("virtual windows") that take
// the notifications of the controls marked with their name.

#include "ui/TNotifyUI.h"

#include <QHash>
#include <QString>

#include <functional>

namespace t47::ui {

class CNotifyPump
{
  public:
    using Handler = std::function<void(TNotifyUI&)>;

    virtual ~CNotifyPump() = default;

    /// Routes notifications of `type` to `handler` (an empty handler removes the route).
    void SetHandler(const QString& type, Handler handler);
    bool HasHandler(const QString& type) const;

    /// Registers a sub-pump for the controls whose "virtualwnd" is `name`; false when taken.
    bool AddVirtualWnd(const QString& name, CNotifyPump* pump);
    bool RemoveVirtualWnd(const QString& name);

    /// Runs the handler for `msg`: the virtual window's pump when the sender belongs to one that is
    /// registered, else this map. True when a handler ran.
    bool NotifyPump(TNotifyUI& msg);

  private:
    bool RunOwnHandler(TNotifyUI& msg);

    QHash<QString, Handler> m_handlers;
    QHash<QString, CNotifyPump*> m_virtualWnds;
};

} // namespace t47::ui
