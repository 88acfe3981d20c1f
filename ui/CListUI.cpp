/*
 * Scroll area holding a vertical stack of row widgets, with a list of row pointers that parallels
 * the layout. m_selected holds the selected indices in the order they were chosen, and m_current
 * holds the current one. Adding and removing rows shift both, so they keep naming the same rows.
 * Selection changes go through SetRowSelected, which updates the row's drawn state, and
 * ChangeCurrent, which scrolls to the row and sends "itemselect".
 */
#include "ui/CListUI.h"

#include "ui/CListContainerElementUI.h"
#include "ui/CPaintManagerUI.h"
#include "ui/LanguageText.h"
#include "ui/NotifyTypes.h"

#include <QVBoxLayout>

namespace t47::ui {

CListUI::CListUI(QWidget* parent)
    : QScrollArea(parent), m_content(new QWidget), m_layout(new QVBoxLayout(m_content))
{
    m_content->setObjectName(QStringLiteral("qt_list_content"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The trailing stretch keeps rows packed at the top; rows go in at indices up to the row
    // count, so always before it.
    m_layout->addStretch(1);
    setWidget(m_content);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

bool CListUI::Add(QWidget* row)
{
    return AddAt(row, GetCount());
}

bool CListUI::AddAt(QWidget* row, int index)
{
    // A row already in the list is refused rather than placed twice.
    if (row == nullptr || m_rows.contains(row))
        return false;
    index = std::clamp(index, 0, GetCount());
    m_layout->insertWidget(index, row);
    m_rows.insert(index, row);
    // Indices at or after the insertion point move up; e.g. selection {1, 3} with a row added at 2
    // becomes {1, 4}. A current of -1 is never shifted, since index is at least 0.
    for (int& selected : m_selected) {
        if (selected >= index)
            ++selected;
    }
    if (m_current >= index)
        ++m_current;
    // When the list is attached to a manager, the new row's tree is handed to it here.
    if (auto* manager = CPaintManagerUI::FromWidget(this))
        manager->HookTree(row);
    return true;
}

CListLabelElementUI* CListUI::AddTextItem(const QString& text, const QString& userData)
{
    auto* row = new CListLabelElementUI;
    SetControlText(row, text);
    row->SetUserData(userData);
    Add(row);
    return row;
}

bool CListUI::Remove(QWidget* row)
{
    return RemoveAt(GetItemIndex(row));
}

bool CListUI::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount())
        return false;
    QWidget* row = m_rows.takeAt(index);
    m_layout->removeWidget(row);
    row->hide();
    row->deleteLater();
    // The removed index leaves the selection and later ones shift down; e.g. {1, 3, 5} minus row 3
    // becomes {1, 4}. Removing the current row clears it without a notification.
    m_selected.removeAll(index);
    for (int& selected : m_selected) {
        if (selected > index)
            --selected;
    }
    if (m_current == index)
        m_current = -1;
    else if (m_current > index)
        --m_current;
    return true;
}

void CListUI::RemoveAll()
{
    // Removing from the end means no later indices need shifting.
    while (GetCount() > 0)
        RemoveAt(GetCount() - 1);
}

int CListUI::GetItemIndex(const QWidget* row) const
{
    return int(m_rows.indexOf(const_cast<QWidget*>(row)));
}

CListContainerElementUI* CListUI::ElementAt(int index) const
{
    return qobject_cast<CListContainerElementUI*>(GetItemAt(index));
}

void CListUI::SetRowSelected(int index, bool selected)
{
    if (CListContainerElementUI* element = ElementAt(index))
        element->SetSelectedState(selected);
    if (selected && !m_selected.contains(index))
        m_selected.append(index);
    else if (!selected)
        m_selected.removeAll(index);
}

void CListUI::ChangeCurrent(int index, bool notify)
{
    const int previous = m_current;
    m_current = index;
    if (index >= 0)
        EnsureVisible(index);
    // Reselecting the current row sends nothing, since previous equals index.
    if (notify && previous != index)
        SendNotify(this, notify::kItemSelect, index, previous);
}

bool CListUI::SelectItem(int index, bool notify)
{
    if (index < -1 || index >= GetCount())
        return false;
    // Iterates over a copy, because SetRowSelected removes entries from m_selected.
    for (int selected : QList<int>(m_selected)) {
        if (selected != index)
            SetRowSelected(selected, false);
    }
    if (index >= 0)
        SetRowSelected(index, true);
    ChangeCurrent(index, notify);
    return true;
}

bool CListUI::SelectMultiItem(int index, bool notify)
{
    if (!m_multiSelect)
        return SelectItem(index, notify);
    if (index < 0 || index >= GetCount())
        return false;
    SetRowSelected(index, true);
    ChangeCurrent(index, notify);
    return true;
}

bool CListUI::UnSelectItem(int index, bool notify)
{
    if (index < 0 || index >= GetCount())
        return false;
    SetRowSelected(index, false);
    if (m_current == index)
        ChangeCurrent(m_selected.isEmpty() ? -1 : m_selected.last(), notify);
    return true;
}

bool CListUI::ToggleItem(int index)
{
    if (!m_multiSelect)
        return SelectItem(index);
    if (m_selected.contains(index))
        return UnSelectItem(index);
    return SelectMultiItem(index);
}

QList<int> CListUI::GetSelectedItems() const
{
    QList<int> selected = m_selected;
    // Callers get a sorted copy; the internal order stays the order of selection.
    std::sort(selected.begin(), selected.end());
    return selected;
}

int CListUI::GetItemSpacing() const
{
    return m_layout->spacing();
}

void CListUI::SetItemSpacing(int spacing)
{
    m_layout->setSpacing(spacing);
}

void CListUI::EnsureVisible(int index)
{
    if (QWidget* row = GetItemAt(index))
        ensureWidgetVisible(row, 0, 0);
}

} // namespace t47::ui
