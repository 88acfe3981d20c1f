/*
 * List row that keeps its own drawn states (selected, hot, pressed), while its list, found by
 * walking up the parents, owns the real selection. Presses and Ctrl-presses go to the list's
 * SelectItem or ToggleItem, which call back into SetSelectedState. Without a list, the row flips
 * its own state. Releases, double clicks and Return become "itemclick" and "itemactivate"
 * notifications. CListLabelElementUI adds a text label to such a row.
 */
#include "ui/CListContainerElementUI.h"

#include "ui/CListUI.h"
#include "ui/CPaintManagerUI.h"
#include "ui/NotifyTypes.h"
#include "ui/SkinPicture.h"
#include "ui/SkinStyle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace t47::ui {
namespace {

constexpr char kSelectedState[] = "selected";
constexpr char kHotState[] = "hot";

} // namespace

CListContainerElementUI::CListContainerElementUI(QWidget* parent) : QFrame(parent)
{
    // Click focus lets the row receive the Return key after it has been clicked.
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_StyledBackground);
    // Both dynamic properties exist from the start, so style-sheet selectors on them see false
    // before any state change.
    setProperty(kSelectedState, false);
    setProperty(kHotState, false);
}

CListUI* CListContainerElementUI::GetOwner() const
{
    // The row sits in the list's content widget inside the scroll area's viewport, not directly
    // under the list, so the whole parent chain is searched.
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* list = qobject_cast<CListUI*>(w))
            return list;
    }
    return nullptr;
}

int CListContainerElementUI::GetIndex() const
{
    const CListUI* owner = GetOwner();
    return owner != nullptr ? owner->GetItemIndex(this) : -1;
}

void CListContainerElementUI::Select(bool select)
{
    if (CListUI* owner = GetOwner()) {
        // Going through the list keeps its selection list and current index in step with the drawn
        // state.
        if (select)
            owner->SelectItem(owner->GetItemIndex(this));
        else
            owner->UnSelectItem(owner->GetItemIndex(this));
        return;
    }
    SetSelectedState(select);
}

bool CListContainerElementUI::Activate()
{
    if (!isEnabled())
        return false;
    SendNotify(this, notify::kItemActivate);
    return true;
}

void CListContainerElementUI::SetSelectedState(bool selected)
{
    m_selected = selected;
    SetStyleState(this, kSelectedState, selected);
}

void CListContainerElementUI::SetHot(bool hot)
{
    m_hot = hot;
    SetStyleState(this, kHotState, hot);
}

void CListContainerElementUI::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    // Selected beats hot, and hot beats normal, each falling back when its picture is empty; e.g.
    // a hovered, selected row without a selected picture shows the hot picture.
    const QString& image = m_selected && !m_selectedImage.isEmpty() ? m_selectedImage
                           : m_hot && !m_hotImage.isEmpty()         ? m_hotImage
                                                                    : m_normalImage;
    if (image.isEmpty())
        return;
    QPainter painter(this);
    SkinPicture::Load(image)->Draw(painter, rect());
}

void CListContainerElementUI::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QFrame::mousePressEvent(event);
        return;
    }
    // Marks the press, so only a release that follows one of this row's presses sends "itemclick".
    m_pressed = true;
    CListUI* owner = GetOwner();
    if (event->modifiers() & Qt::ControlModifier) {
        if (owner != nullptr)
            owner->ToggleItem(owner->GetItemIndex(this));
        else
            SetSelectedState(!m_selected);
    } else {
        Select(true);
    }
    event->accept();
}

void CListContainerElementUI::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    event->accept();
    SendNotify(this, notify::kItemClick);
}

void CListContainerElementUI::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isEnabled()) {
        m_pressed = true; // the release that follows is the second click's
        Activate();
        event->accept();
        return;
    }
    QFrame::mouseDoubleClickEvent(event);
}

void CListContainerElementUI::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled()) {
        Activate();
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

void CListContainerElementUI::enterEvent(QEnterEvent* event)
{
    SetHot(true);
    QFrame::enterEvent(event);
}

void CListContainerElementUI::leaveEvent(QEvent* event)
{
    SetHot(false);
    QFrame::leaveEvent(event);
}

CListLabelElementUI::CListLabelElementUI(QWidget* parent)
    : CListContainerElementUI(parent), m_label(new QLabel(this))
{
    m_label->setObjectName(QStringLiteral("qt_list_label"));
    // Clicks pass through the label to the row, which handles selection.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(this);
    // 10 pixels of inset on the left and right of the text.
    layout->setContentsMargins(10, 0, 10, 0);
    layout->addWidget(m_label);
}

QString CListLabelElementUI::GetText() const
{
    return m_label->text();
}

void CListLabelElementUI::SetText(const QString& text)
{
    m_label->setText(text);
}

} // namespace t47::ui
