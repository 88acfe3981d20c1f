/*
 * Keeps language keys on controls as dynamic properties next to the Qt property they translate:
 * t47_key_ holds the key, t47_shown_ the translation last written, and t47_plain_ marks text that
 * must not be translated. Combo and list items keep the same values in item data roles. ShowKey
 * and ShowComboItemKey write these together. The retranslate functions compare the current text
 * with the stored shown text to tell whether code changed it meanwhile. TranslateTree adopts a
 * freshly built tree's texts as keys; RetranslateControl only touches texts that already have a
 * key.
 */
#include "ui/LanguageText.h"

#include "ui/CResourceManager.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaProperty>

namespace t47::ui {
namespace {

// Item data roles of combo and list items that carry a key and the text last shown for it.
constexpr int kItemKeyRole = Qt::UserRole + 0x4c00;
constexpr int kItemShownRole = Qt::UserRole + 0x4c01;
constexpr int kItemPlainRole = Qt::UserRole + 0x4c02;

constexpr char kToolTip[] = "toolTip";
constexpr char kPlaceholder[] = "placeholderText";
constexpr char kWindowTitle[] = "windowTitle";

QByteArray KeyProperty(const char* property)
{
    return QByteArray("t47_key_") + property;
}

QByteArray ShownProperty(const char* property)
{
    return QByteArray("t47_shown_") + property;
}

QByteArray PlainProperty(const char* property)
{
    return QByteArray("t47_plain_") + property;
}

// The property holding the main text of a control, or nullptr when it has none that can be set.
const char* TextPropertyOf(const QWidget* control)
{
    // A group box's caption lives in its title property, which the generic text lookup below would
    // not find.
    if (qobject_cast<const QGroupBox*>(control))
        return "title";
    const QMetaObject* meta = control->metaObject();
    const int index = meta->indexOfProperty("text");
    if (index < 0)
        return nullptr;
    const QMetaProperty property = meta->property(index);
    return property.isWritable() && property.metaType().id() == QMetaType::QString ? "text" : nullptr;
}

// Texts that hold user data rather than interface wording are not taken as keys when a tree is
// built: the contents of edits.
bool TextIsUserData(const QWidget* control)
{
    return qobject_cast<const QLineEdit*>(control) != nullptr;
}

void ShowKey(QWidget* control, const char* property, const QString& key)
{
    const QString shown = CResourceManager::Instance().GetText(key);
    control->setProperty(KeyProperty(property), key);
    control->setProperty(ShownProperty(property), shown);
    // Writing a key clears any plain mark, so a control set plain earlier becomes translatable
    // again.
    control->setProperty(PlainProperty(property), QVariant());
    control->setProperty(property, shown);
}

void AdoptPropertyAsKey(QWidget* control, const char* property)
{
    if (property == nullptr)
        return;
    const QString text = control->property(property).toString();
    if (!text.isEmpty())
        ShowKey(control, property, text);
}

void RetranslateProperty(QWidget* control, const char* property)
{
    // Plain text is never looked up again, and text that was never set as a key is left alone.
    if (property == nullptr || control->property(PlainProperty(property)).toBool())
        return;
    const QVariant key = control->property(KeyProperty(property));
    if (!key.isValid())
        return;
    // Example: key "OK" shown as "Okay"; if the control still reads "Okay", the key stays "OK",
    // but if code set "Cancel" meanwhile, "Cancel" becomes the new key.
    const QString current = control->property(property).toString();
    // Text set by code through Qt's own setter since the last translation is the new key.
    const QString newKey =
        current == control->property(ShownProperty(property)).toString() ? key.toString() : current;
    ShowKey(control, property, newKey);
}

void ShowComboItemKey(QComboBox* combo, int index, const QString& key)
{
    const QString shown = CResourceManager::Instance().GetText(key);
    combo->setItemData(index, key, kItemKeyRole);
    combo->setItemData(index, shown, kItemShownRole);
    combo->setItemText(index, shown);
}

void RetranslateCombo(QComboBox* combo, bool adopt)
{
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i, kItemPlainRole).toBool())
            continue;
        const QVariant key = combo->itemData(i, kItemKeyRole);
        const QString current = combo->itemText(i);
        if (!key.isValid()) {
            // Adoption skips empty items, so an empty text never becomes a key.
            if (adopt && !current.isEmpty())
                ShowComboItemKey(combo, i, current);
            continue;
        }
        const bool unchanged = current == combo->itemData(i, kItemShownRole).toString();
        ShowComboItemKey(combo, i, unchanged ? key.toString() : current);
    }
}

void RetranslateList(QListWidget* list, bool adopt)
{
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        if (item->data(kItemPlainRole).toBool())
            continue;
        const QVariant key = item->data(kItemKeyRole);
        const QString current = item->text();
        if (!key.isValid() && !adopt)
            continue;
        // An item without a key only gets here when adopting, and then its current text becomes
        // the key.
        const bool unchanged = key.isValid() && current == item->data(kItemShownRole).toString();
        const QString newKey = unchanged ? key.toString() : current;
        if (newKey.isEmpty())
            continue;
        const QString shown = CResourceManager::Instance().GetText(newKey);
        item->setData(kItemKeyRole, newKey);
        item->setData(kItemShownRole, shown);
        item->setText(shown);
    }
}

void TranslateControl(QWidget* control)
{
    // Qt's own parts of a control (and the toolkit's, named alike) show what their owner gives them.
    if (control->objectName().startsWith(QLatin1String("qt_")))
        return;
    // Line edits keep their contents untranslated but still adopt their tool tip and placeholder.
    if (!TextIsUserData(control))
        AdoptPropertyAsKey(control, TextPropertyOf(control));
    AdoptPropertyAsKey(control, kToolTip);
    if (qobject_cast<QLineEdit*>(control))
        AdoptPropertyAsKey(control, kPlaceholder);
    // Only windows adopt their windowTitle.
    if (control->isWindow())
        AdoptPropertyAsKey(control, kWindowTitle);
    if (auto* combo = qobject_cast<QComboBox*>(control))
        RetranslateCombo(combo, true);
    else if (auto* list = qobject_cast<QListWidget*>(control))
        RetranslateList(list, true);
}

} // namespace

void SetControlText(QWidget* control, const QString& keyOrText)
{
    if (control == nullptr)
        return;
    if (const char* property = TextPropertyOf(control))
        ShowKey(control, property, keyOrText);
}

QString GetControlText(const QWidget* control)
{
    if (control == nullptr)
        return {};
    const char* property = TextPropertyOf(control);
    return property != nullptr ? control->property(property).toString() : QString();
}

QString GetControlTextKey(const QWidget* control)
{
    if (control == nullptr)
        return {};
    const char* property = TextPropertyOf(control);
    if (property == nullptr)
        return {};
    const QVariant key = control->property(KeyProperty(property));
    const QString current = control->property(property).toString();
    // The key counts only while the control still shows what was last written; otherwise code has
    // replaced the text, and that text is returned.
    if (key.isValid() && current == control->property(ShownProperty(property)).toString())
        return key.toString();
    return current;
}

void SetControlPlainText(QWidget* control, const QString& text)
{
    if (control == nullptr)
        return;
    if (const char* property = TextPropertyOf(control)) {
        control->setProperty(KeyProperty(property), QVariant());
        control->setProperty(ShownProperty(property), QVariant());
        control->setProperty(PlainProperty(property), true);
        // The plain mark makes RetranslateProperty skip this text at every later switch, and the
        // cleared key makes GetControlTextKey return the text itself.
        control->setProperty(property, text);
    }
}

void SetControlToolTip(QWidget* control, const QString& keyOrText)
{
    if (control != nullptr)
        ShowKey(control, kToolTip, keyOrText);
}

void AddComboItemKey(QComboBox* combo, const QString& key, const QVariant& userData)
{
    if (combo == nullptr)
        return;
    // The item is added empty first because ShowComboItemKey needs its index, and count() - 1 is
    // the new item's index.
    combo->addItem(QString(), userData);
    ShowComboItemKey(combo, combo->count() - 1, key);
}

void TranslateTree(QWidget* root)
{
    if (root == nullptr)
        return;
    TranslateControl(root);
    // findChildren searches recursively, so every descendant is adopted, not only direct children.
    for (QWidget* control : root->findChildren<QWidget*>())
        TranslateControl(control);
}

void RetranslateControl(QWidget* control)
{
    if (control == nullptr)
        return;
    RetranslateProperty(control, TextPropertyOf(control));
    RetranslateProperty(control, kToolTip);
    // RetranslateProperty does nothing for a property without a stored key, so these calls can be
    // made on any control.
    RetranslateProperty(control, kPlaceholder);
    RetranslateProperty(control, kWindowTitle);
    if (auto* combo = qobject_cast<QComboBox*>(control))
        RetranslateCombo(combo, false);
    else if (auto* list = qobject_cast<QListWidget*>(control))
        RetranslateList(list, false);
}

} // namespace t47::ui
