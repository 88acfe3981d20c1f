#pragma once
// The skin's look: one style sheet ("theme.qss" in the skin folder) for the whole application, and
// style classes and states on controls that the sheet selects on ([skinclass="..."], [selected="true"]).

#include <QString>
#include <QVariant>

class QApplication;
class QWidget;

namespace t47::ui {

inline constexpr char kThemeFile[] = "theme.qss";
inline constexpr char kStyleClassProperty[] = "skinclass";

/// The skin's style sheet text, with "${SKIN}" replaced by the skin folder (url() paths); empty when
/// the file cannot be read.
QString SkinStyleSheet();

/// Applies the skin's style sheet and font to the application; false when the sheet is missing.
bool ApplySkinStyle(QApplication& app);

/// Gives a control a style class of the skin and re-polishes it.
void SetStyleClass(QWidget* control, const QString& styleClass);
QString GetStyleClass(const QWidget* control);

/// Sets a dynamic property the style sheet selects on and re-polishes the control when it changed.
void SetStyleState(QWidget* control, const char* property, const QVariant& value);

} // namespace t47::ui
