#pragma once
// One row of the update list: the item's name on its check box "check_name_select", the installed
// and the available version, a status text, a busy mark with the progress "update_progress_value"
// and a done mark. Its state (0…8) decides the status text (a language key), which marks show and
// what the check box allows:
//
//   state  text key            busy+progress  done   check box
//   0      "LessUpdateText"    hidden         hidden cleared, disabled
//   1, 2   "NeedUpdateText"    hidden         hidden enabled
//   3      "DownloadWaitText"  hidden         hidden disabled
//   4      "DownloadIngText"   shown          hidden disabled
//   5      "DownloadOkText"    hidden         shown  disabled
//   6      "UpdateIngText"     shown          hidden cleared, disabled
//   7      "UpdateOkText"      hidden         hidden disabled
//   8      "UpdateFailText"    hidden         hidden enabled
//
// The check box text is FF0099FF (FF0078C8 disabled), white (FF666666 disabled) in states 0 and 7.

#include "ui/CListContainerElementUI.h"

class QCheckBox;
class QLabel;

namespace t47::ui {

class CPaintManagerUI;

class CUpdateInfoListItemUI : public CListContainerElementUI
{
    Q_OBJECT

  public:
    static constexpr char kItemLayout[] = "XML\\CustomControlXML\\device_Update_list_item.xml";
    static constexpr int kNoState = -1;

    explicit CUpdateInfoListItemUI(QWidget* parent = nullptr);

    /// A row built from the item layout, or nullptr when the layout is missing or has another root.
    static CUpdateInfoListItemUI* CreateFromLayout(QWidget* parent, CPaintManagerUI* manager = nullptr);

    int GetState() const { return m_state; }
    /// Applies state 0…8; the state the row has already, and unknown states, change nothing (false).
    bool SetState(int state);

    /// The row's name, carried by its check box.
    void SetItemName(const QString& name);
    QString GetItemName() const;
    void SetInstalledVersion(const QString& label);
    QString GetInstalledVersion() const;
    void SetAvailableVersion(const QString& label);
    QString GetAvailableVersion() const;
    /// Shows the installation progress as "<percent>%".
    void SetProgress(int percent);
    /// The status text's language key of a state (empty for an unknown state).
    static QString StateTextKey(int state);
    /// Shows another status text (a language key) than the state's, e.g. while the row is checked.
    void SetStatusText(const QString& key);

    bool IsChecked() const;
    void SetChecked(bool checked);
    bool IsCheckEnabled() const;
    void SetCheckEnabled(bool enabled);

    QCheckBox* GetCheckBox() const;

  private:
    QLabel* Label(const char* name) const;
    void ApplyCheckColors(int state);

    int m_state = kNoState;
};

} // namespace t47::ui
