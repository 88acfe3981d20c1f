#pragma once
// The window that links a profile to an application: the applications with a window open to pick
// from, or a program file chosen on disk. It answers with the application to link, named by its
// window class where it has one (programs run through a Windows compatibility layer share one
// program file) and by its program file otherwise. Tests put a chooser of their own in place.

#include "focus/FrontApplication.h"
#include "profiles/ProfileLinks.h"
#include "ui/WindowImplBase.h"

#include <functional>
#include <optional>
#include <vector>

namespace t47 {

using ApplicationChoice = std::function<void(std::optional<LinkedApplication>)>;
using ApplicationChooser =
    std::function<std::optional<LinkedApplication>(const std::vector<focus::FrontApplication>& open)>;

/// The link an open application gives: its window class, else its program file; nothing when it
/// has neither.
std::optional<LinkedApplication> LinkFor(const focus::FrontApplication& application);

class CLinkAppWnd : public ui::WindowImplBase
{
    Q_OBJECT

  public:
    CLinkAppWnd(ui::WindowImplBase* owner, std::vector<focus::FrontApplication> open, QString noteKey);

    QString GetWindowClassName() const override { return QStringLiteral("LinkAppWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("LinkAppWnd.xml"); }

    /// The choice made; nothing until "Link" was pressed or a program file chosen.
    const std::optional<LinkedApplication>& Choice() const { return choice_; }

    /// Opens the window modal to `owner` and returns at once; `done` gets the choice (nothing when
    /// the window was closed without one). With a chooser in place no window opens.
    static void ChooseAsync(ui::WindowImplBase* owner, std::vector<focus::FrontApplication> open,
                            const QString& noteKey, ApplicationChoice done);
    /// Replaces the window (tests); an empty function restores it.
    static void SetChooser(ApplicationChooser chooser);

  protected:
    void InitWindow() override;
    void Notify(ui::TNotifyUI& msg) override;

  private:
    void FillList();
    void ChooseProgramFile();

    std::vector<focus::FrontApplication> open_;
    QString noteKey_;
    std::optional<LinkedApplication> choice_;
};

} // namespace t47
