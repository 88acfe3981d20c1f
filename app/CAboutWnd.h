#pragma once
// The about window: the program's name and its version. It belongs to the main window, which
// opens one at a time.

#include "ui/WindowImplBase.h"

namespace t47 {

/// The program's version as the about window shows it ("V" and the build's version).
QString ProgramVersionText();

class CAboutWnd : public ui::WindowImplBase
{
    Q_OBJECT

  public:
    explicit CAboutWnd(ui::WindowImplBase* mainWindow);

    QString GetWindowClassName() const override { return QStringLiteral("AboutWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("AboutWnd.xml"); }

  protected:
    void InitWindow() override;
    void Notify(ui::TNotifyUI& msg) override;
    qintptr HandleCustomMessage(ui::WindowMessage& msg, bool& handled) override;

  private:
    /// "software_ver_label": the translated "software_rev_text" followed by the version.
    void ShowVersion();
    /// Fixed width, the height the content needs (after every language switch too).
    void FitToContent();
};

} // namespace t47
