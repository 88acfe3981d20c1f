/*
 * Single process-wide registry keyed by the lower-case name. Lookups lower-case the name they are
 * given, so "circleprogress" finds "CircleProgress".
 */
#include "ui/CControlFactory.h"

#include <QWidget>

namespace t47::ui {

CControlFactory& CControlFactory::Instance()
{
    static CControlFactory factory;
    return factory;
}

void CControlFactory::RegisterControl(const QString& name, ControlCreator creator)
{
    // An empty name or an empty creator is ignored.
    if (name.isEmpty() || !creator)
        return;
    m_creators.insert(name.toLower(), std::move(creator));
    // Registering again in a different case replaces both the creator and the spelling.
    m_spelling.insert(name.toLower(), name);
}

bool CControlFactory::IsRegistered(const QString& name) const
{
    return m_creators.contains(name.toLower());
}

QWidget* CControlFactory::CreateControl(const QString& name, QWidget* parent) const
{
    const auto creator = m_creators.constFind(name.toLower());
    return creator == m_creators.constEnd() ? nullptr : creator.value()(parent);
}

QStringList CControlFactory::RegisteredNames() const
{
    QStringList names = m_spelling.values();
    names.sort(Qt::CaseInsensitive);
    return names;
}

} // namespace t47::ui
