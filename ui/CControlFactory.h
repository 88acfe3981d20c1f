#pragma once
// Process-wide registry of custom controls: layout files name a control by its class name
// ("CCircleProgressUI") or its element name ("CircleProgress"); names compare without regard to case.

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace t47::ui {

using ControlCreator = std::function<QWidget*(QWidget* parent)>;
/// A window's own creator for names neither Qt nor the registry knows; nullptr means "no control".
using CreateControlCallback = std::function<QWidget*(const QString& name, QWidget* parent)>;

class CControlFactory
{
  public:
    static CControlFactory& Instance();

    /// Registers `creator` under `name`; a later registration of the same name replaces it.
    void RegisterControl(const QString& name, ControlCreator creator);
    bool IsRegistered(const QString& name) const;
    /// A new control of the registered name, or nullptr when the name is unknown.
    QWidget* CreateControl(const QString& name, QWidget* parent) const;
    QStringList RegisteredNames() const;

  private:
    CControlFactory() = default;
    QHash<QString, ControlCreator> m_creators; // keyed by the lower-case name
    QHash<QString, QString> m_spelling;        // lower-case name -> name as registered
};

} // namespace t47::ui
