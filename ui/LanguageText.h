#pragma once
// Texts of controls as language keys: a control shows the translation of its key, reading its text
// gives the translation, and a language switch shows every key anew. Texts that code sets directly
// with Qt's setters are taken as keys at the next switch; user data (names, numbers) that must
// never be looked up goes through SetControlPlainText.

#include <QString>
#include <QVariant>

class QComboBox;
class QWidget;

namespace t47::ui {

/// Shows the translation of `keyOrText` as the control's text (label, button, group title, list
/// element, edit) and remembers the key.
void SetControlText(QWidget* control, const QString& keyOrText);
/// The text the control shows.
QString GetControlText(const QWidget* control);
/// The key behind the control's text (its text when it was not set as a key).
QString GetControlTextKey(const QWidget* control);
/// Shows `text` as it is, now and after language switches.
void SetControlPlainText(QWidget* control, const QString& text);
/// Tool tips are language keys as well.
void SetControlToolTip(QWidget* control, const QString& keyOrText);

/// Adds a combo item whose text is a language key.
void AddComboItemKey(QComboBox* combo, const QString& key, const QVariant& userData = {});

/// Takes the texts of a freshly built tree (texts, titles, tool tips, place-holder texts, combo and
/// list items) as keys and shows their translations.
void TranslateTree(QWidget* root);
/// Shows the current translation of the control's keyed texts.
void RetranslateControl(QWidget* control);

} // namespace t47::ui
