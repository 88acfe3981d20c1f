#pragma once
// The settings window: the language choice, starting at log-in and, beside it, the firmware and software update list.
// It belongs to the main window, which opens one at a time and keeps it until it closes. A new
// language is not applied here: the choice goes to the main window (UM_LANGUAGE_CHANGED with the
// index), which applies it and tells this window back so that it repaints.
//
// When it opens, a worker asks the update server about every row it was given (the connected
// devices' firmware and the program) and the list fills in as the answers come; closing the window
// aborts a request in flight. An outside installer reports its progress through the main window.

#include "ui/WindowImplBase.h"
#include "update/UpdateCheck.h"
#include "update/UpdateList.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace t47 {

namespace ui {
class CListUI;
class CUpdateInfoListItemUI;
class QtDispatcher;
} // namespace ui

class CSetWnd : public ui::WindowImplBase
{
    Q_OBJECT

  public:
    /// `mainWindow` receives the language choice; `languageIndex` is the language applied now.
    CSetWnd(ui::WindowImplBase* mainWindow, int languageIndex);
    ~CSetWnd() override;

    QString GetWindowClassName() const override { return QStringLiteral("SetWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("setwnd.xml"); }

    int LanguageIndex() const { return languageIndex_; }

    /// The rows to ask about (versions filled); given before the window is shown.
    void SetUpdateRows(std::vector<UpdateCatalogueRow> rows) { updateRows_ = std::move(rows); }
    /// Read-only mode's switch: shown only when given, with the mode now and what a change calls.
    void SetReadOnlySwitch(bool readOnly, std::function<void(bool)> changed)
    {
        readOnly_ = readOnly;
        readOnlyChanged_ = std::move(changed);
    }

    /// Where the check asks; the build's server and the desktop's proxy unless a test says else.
    void SetUpdateCheckConfig(UpdateCheckConfig config) { updateConfig_ = std::move(config); }
    const UpdateList& Updates() const { return updateList_; }
    /// The list row of update row `index`, nullptr when there is none.
    ui::CUpdateInfoListItemUI* UpdateRowItem(int index) const;

    /// A message of the update service relayed by the main window ("{…EBF15}"): the outside
    /// installer's progress (wParam 4, lParam percent) and the end of a row (wParam 1).
    void OnUpdateServiceMessage(qint64 wParam, qint64 lParam);

  signals:
    /// The update check has finished and the list shows its result.
    void updateCheckFinished();

  protected:
    void InitWindow() override;
    void Notify(ui::TNotifyUI& msg) override;
    qintptr HandleCustomMessage(ui::WindowMessage& msg, bool& handled) override;
    bool CanClose() override;

  private:
    void OnWindowInit();
    void FillLanguageCombo();
    void OnLanguageChosen(int index);
    /// The log-in start option: shows whether the autostart entry is there, and writes or removes it.
    void ShowAutostart();
    void OnAutostartToggled(bool enabled);
    /// Read-only mode's box: hidden without a switch.
    void ShowReadOnlySwitch();
    /// Lighting programs (CSetWndSdkServer.cpp): the switch, its port and what the server says.
    void BindSdkServerControls();
    void ShowSdkServerChoice();
    void OnSdkServerChoiceEdited();
    void ShowSdkServerState();
    /// The update check's worker: started with the window, stopped before it closes.
    void StartUpdateWorkers();
    void StopUpdateWorkers();
    /// While an update runs the window must stay open.
    bool UpdateRunning() const;

    // the update list (CSetWndUpdates.cpp)
    void BuildUpdateListRows();
    void OnUpdateRowChecked(size_t index, const UpdateInfo& info);
    void OnUpdateCheckDone();
    void ShowUpdateRow(size_t index);
    void ShowAllUpdateRows();
    void ShowUpdateStatus();
    void ShowUpdateButton();
    /// "Check again" shows once a check has ended with rows the server could not answer.
    void ShowRetryButton();
    /// Runs the whole check again (the rows as they were, from "checking" on).
    void RetryUpdateCheck();
    void OnRowTicked(size_t index, bool ticked);
    void OnUpdateNow();
    void OnUpdateConfirmed();
    void OnDismissUpdateNotice();
    QString UpdateRowName(const UpdateCatalogueRow& row) const;

    ui::WindowImplBase* mainWindow_;
    int languageIndex_;
    QComboBox* languageCombo_ = nullptr;
    QCheckBox* autostartCheck_ = nullptr;
    QCheckBox* readOnlyCheck_ = nullptr;
    bool readOnly_ = false;
    std::function<void(bool)> readOnlyChanged_;
    QCheckBox* sdkServerCheck_ = nullptr;
    QSpinBox* sdkServerPort_ = nullptr;
    QLabel* sdkServerStatus_ = nullptr;
    ui::CListUI* updateListControl_ = nullptr;

    std::vector<UpdateCatalogueRow> updateRows_;
    UpdateCheckConfig updateConfig_;
    UpdateList updateList_;
    QList<QPointer<ui::CUpdateInfoListItemUI>> rowItems_;
    ui::QtDispatcher* dispatcher_ = nullptr;
    std::unique_ptr<UpdateCheckThread> updateThread_;
    std::string lastCheckDate_;
    bool noticeDismissed_ = false;
};

} // namespace t47
