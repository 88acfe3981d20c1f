/*
 * Puts a checked state or a value into a control with its signals blocked; a null control is
 * ignored.
 */
#include "editors/PageControls.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QSignalBlocker>

namespace t47::pagecontrols {

void SetChecked(QAbstractButton* button, bool checked)
{
    if (button == nullptr)
        return;
    const QSignalBlocker quiet(button);
    // Made checkable first, because setChecked does nothing on a button that is not checkable.
    button->setCheckable(true);
    button->setChecked(checked);
}

void SetValue(QAbstractSlider* slider, int value)
{
    if (slider == nullptr)
        return;
    const QSignalBlocker quiet(slider);
    slider->setValue(value);
}

} // namespace t47::pagecontrols
