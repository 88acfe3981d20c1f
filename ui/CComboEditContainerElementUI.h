#pragma once
// Macro event row with edits: it builds "XML\CustomControlXML\ComboEditElementItem.xml" inside itself
// and offers its "text1", "text2" and "delay_edit". Besides a list row's behaviour, Return sends
// "return" after activating it, and a toggle or a Return in its own controls marks it changed.

#include "ui/CListContainerElementUI.h"

class QLabel;
class QLineEdit;

namespace t47::ui {

class CComboEditContainerElementUI : public CListContainerElementUI
{
    Q_OBJECT

  public:
    static constexpr char kItemLayout[] = "XML\\CustomControlXML\\ComboEditElementItem.xml";

    explicit CComboEditContainerElementUI(QWidget* parent = nullptr);

    /// Its parts from the item layout; nullptr when the layout lacks them.
    QLabel* GetText1() const { return m_text1; }
    QLabel* GetText2() const { return m_text2; }
    QLineEdit* GetDelayEdit() const { return m_delayEdit; }

    bool IsChanged() const { return m_changed; }
    void SetChanged(bool changed) { m_changed = changed; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void WatchOwnControls(QWidget* content);

    QLabel* m_text1 = nullptr;
    QLabel* m_text2 = nullptr;
    QLineEdit* m_delayEdit = nullptr;
    bool m_changed = false;
};

} // namespace t47::ui
