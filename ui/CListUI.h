#pragma once
// A vertical list of rows (CListContainerElementUI or any widget) in a scroll area. Selecting a row
// sends "itemselect" from the list (wParam: the new current index, lParam: the previous one). With
// multiple selection on, Ctrl-clicks add and remove rows.

#include <QList>
#include <QScrollArea>

class QVBoxLayout;

namespace t47::ui {

class CListContainerElementUI;
class CListLabelElementUI;

class CListUI : public QScrollArea
{
    Q_OBJECT
    Q_PROPERTY(bool multiselect READ IsMultiSelect WRITE SetMultiSelect)
    Q_PROPERTY(int itemspacing READ GetItemSpacing WRITE SetItemSpacing)

  public:
    explicit CListUI(QWidget* parent = nullptr);

    /// Appends a row; the list takes it over. False for nullptr.
    bool Add(QWidget* row);
    bool AddAt(QWidget* row, int index);
    /// Appends a text row (shown as a language key) carrying `userData`.
    CListLabelElementUI* AddTextItem(const QString& text, const QString& userData = {});
    /// Removes and deletes a row; the selection moves with the rows after it.
    bool Remove(QWidget* row);
    bool RemoveAt(int index);
    void RemoveAll();

    int GetCount() const { return int(m_rows.size()); }
    QWidget* GetItemAt(int index) const { return m_rows.value(index); }
    int GetItemIndex(const QWidget* row) const;

    /// The current (last selected) row, -1 when none.
    int GetCurSel() const { return m_current; }
    /// Makes `index` the only selected row (with "itemselect" when `notify` and it changed);
    /// -1 clears the selection. False for an index out of range.
    bool SelectItem(int index, bool notify = true);
    /// Adds `index` to the selection (multiple selection) or selects it alone.
    bool SelectMultiItem(int index, bool notify = true);
    bool UnSelectItem(int index, bool notify = true);
    /// Ctrl-click: toggles `index` in a multiple selection, selects it alone otherwise.
    bool ToggleItem(int index);
    QList<int> GetSelectedItems() const;

    bool IsMultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool multi) { m_multiSelect = multi; }
    int GetItemSpacing() const;
    void SetItemSpacing(int spacing);

    void EnsureVisible(int index);

  private:
    CListContainerElementUI* ElementAt(int index) const;
    void SetRowSelected(int index, bool selected);
    void ChangeCurrent(int index, bool notify);

    QWidget* m_content;
    QVBoxLayout* m_layout;
    QList<QWidget*> m_rows;
    QList<int> m_selected;
    int m_current = -1;
    bool m_multiSelect = false;
};

} // namespace t47::ui
