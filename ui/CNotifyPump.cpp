/*
 * Routes a notification to a handler chosen by its type, after first letting a registered sub-pump
 * named by the message's virtual window take it. Sub-pumps are keyed by name in lower case.
 */
#include "ui/CNotifyPump.h"

namespace t47::ui {

void CNotifyPump::SetHandler(const QString& type, Handler handler)
{
    if (handler)
        m_handlers.insert(type, std::move(handler));
    else
        m_handlers.remove(type);
}

bool CNotifyPump::HasHandler(const QString& type) const
{
    return m_handlers.contains(type);
}

bool CNotifyPump::AddVirtualWnd(const QString& name, CNotifyPump* pump)
{
    // Names are stored in lower case, and NotifyPump lowers the message's name too, so "Panel" and
    // "panel" are one entry. A second registration of a name is refused rather than replacing the
    // first.
    const QString key = name.toLower();
    if (pump == nullptr || key.isEmpty() || m_virtualWnds.contains(key))
        return false;
    m_virtualWnds.insert(key, pump);
    return true;
}

bool CNotifyPump::RemoveVirtualWnd(const QString& name)
{
    return m_virtualWnds.remove(name.toLower()) > 0;
}

bool CNotifyPump::NotifyPump(TNotifyUI& msg)
{
    if (!msg.virtualWnd.isEmpty()) {
        // A registered sub-pump runs only its own handler map, and its answer is final: when it
        // has no handler for the type, this map is not tried. A name that is not registered falls
        // through to this map.
        if (CNotifyPump* pump = m_virtualWnds.value(msg.virtualWnd.toLower()))
            return pump->RunOwnHandler(msg);
    }
    return RunOwnHandler(msg);
}

bool CNotifyPump::RunOwnHandler(TNotifyUI& msg)
{
    const auto handler = m_handlers.constFind(msg.type);
    if (handler == m_handlers.constEnd())
        return false;
    // Copy: the handler may replace itself in the map while it runs.
    const Handler run = handler.value();
    run(msg);
    return true;
}

} // namespace t47::ui
