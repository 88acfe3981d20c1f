/*
 * Builds the row's content from kItemLayout into a layout with no margins and finds its named
 * parts, then watches every button and line edit of that content. Any toggle or Return there sets
 * the changed flag, and only SetChanged clears it.
 */
#include "ui/CComboEditContainerElementUI.h"

#include "ui/CDialogBuilder.h"
#include "ui/CPaintManagerUI.h"
#include "ui/NotifyTypes.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace t47::ui {

CComboEditContainerElementUI::CComboEditContainerElementUI(QWidget* parent) : CListContainerElementUI(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWidget* content = CDialogBuilder::Create(QLatin1String(kItemLayout), this);
    // When the layout cannot be built, the row stays empty, its parts stay nullptr and nothing is
    // watched.
    if (content == nullptr)
        return;
    layout->addWidget(content);
    m_text1 = content->findChild<QLabel*>(QStringLiteral("text1"));
    m_text2 = content->findChild<QLabel*>(QStringLiteral("text2"));
    m_delayEdit = content->findChild<QLineEdit*>(QStringLiteral("delay_edit"));
    WatchOwnControls(content);
}

void CComboEditContainerElementUI::WatchOwnControls(QWidget* content)
{
    for (QAbstractButton* button : content->findChildren<QAbstractButton*>())
        connect(button, &QAbstractButton::toggled, this, [this] { m_changed = true; });
    for (QLineEdit* edit : content->findChildren<QLineEdit*>())
        connect(edit, &QLineEdit::returnPressed, this, [this] { m_changed = true; });
}

void CComboEditContainerElementUI::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled()) {
        // The row is activated before "return" goes out, so a listener already sees it active.
        Activate();
        SendNotify(this, notify::kReturn);
        event->accept();
        return;
    }
    // Every other key, and Return on a disabled row, keeps the list row's behaviour.
    CListContainerElementUI::keyPressEvent(event);
}

} // namespace t47::ui
