#pragma once
// The settings window: the language choice and, beside it, the firmware and software update list.
// It belongs to the main window, which opens one at a time and keeps it until it closes. A new
// language is not applied here: the choice goes to the main window (UM_LANGUAGE_CHANGED with the
// index), which applies it and tells this window back so that it repaints.

#include "ui/WindowImplBase.h"

class QComboBox;

namespace t47 {

class CSetWnd : public ui::WindowImplBase
{
    Q_OBJECT

  public:
    /// `mainWindow` receives the language choice; `languageIndex` is the language applied now.
    CSetWnd(ui::WindowImplBase* mainWindow, int languageIndex);

    QString GetWindowClassName() const override { return QStringLiteral("SetWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("setwnd.xml"); }

    int LanguageIndex() const { return languageIndex_; }

    /// A message of the update service relayed by the main window ("{…EBF15}"). Handled by the
    /// update list, which is not built yet.
    void OnUpdateServiceMessage(qint64 wParam, qint64 lParam);

  protected:
    void InitWindow() override;
    void Notify(ui::TNotifyUI& msg) override;
    qintptr HandleCustomMessage(ui::WindowMessage& msg, bool& handled) override;
    bool CanClose() override;

  private:
    void OnWindowInit();
    void FillLanguageCombo();
    void OnLanguageChosen(int index);
    /// The update check's worker: started with the window, stopped before it closes. Filled by
    /// the update list.
    void StartUpdateWorkers();
    void StopUpdateWorkers();
    /// While an update runs the window must stay open. Filled by the update list.
    bool UpdateRunning() const;

    ui::WindowImplBase* mainWindow_;
    int languageIndex_;
    QComboBox* languageCombo_ = nullptr;
};

} // namespace t47
