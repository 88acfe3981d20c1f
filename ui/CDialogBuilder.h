#pragma once
// Builds a layout of the skin: a Qt Designer UI file loaded at run time. Each element class is
// created by, in this order: the custom-control registry, Qt's own widgets, the window's
// create-control callback, and finally the base class the file declares for a custom widget.
// The built tree's texts are taken as language keys and translated, "${SKIN}" in the controls' style
// sheets becomes the skin folder, and when a manager is given its controls are connected to it.

#include "ui/CControlFactory.h"

#include <QString>

class QWidget;

namespace t47::ui {

class CPaintManagerUI;

class CDialogBuilder
{
  public:
    /// Builds `layout` (a skin layout name such as "XML_MSG" or "XML\\CustomControlXML\\x.xml", or an
    /// absolute path) as a child of `parent`. Returns nullptr, with the reason in `error`, when the
    /// file is missing or is not a layout; nothing is left behind then.
    static QWidget* Create(const QString& layout, QWidget* parent, CPaintManagerUI* manager = nullptr,
                           const CreateControlCallback& callback = {}, QString* error = nullptr);
};

} // namespace t47::ui
