#pragma once
// Small helpers of the pages for putting values into their controls. Values the device shows are
// set without the controls' signals, so that showing a value never reads as the user's change.

#include "ui/CPaintManagerUI.h"

#include <QString>

class QAbstractButton;
class QAbstractSlider;
class QWidget;

namespace t47::pagecontrols {

/// The control named `name` (any letter case) below `root`, as a `T`; nullptr when absent.
template <class T> T* FindAs(const QWidget* root, const QString& name)
{
    return qobject_cast<T*>(ui::CPaintManagerUI::FindSubControlByName(root, name));
}

/// "prefix" followed by a decimal number, the way numbered controls are named.
inline QString Numbered(const char* prefix, int number)
{
    return QLatin1String(prefix) + QString::number(number);
}

void SetChecked(QAbstractButton* button, bool checked);
void SetValue(QAbstractSlider* slider, int value);

} // namespace t47::pagecontrols
