#pragma once
// The program's message box: a modal window (layout "XML_MSG") centred on its owner, with a title
// and a text given as language keys and one of two button sets. Its result is 1 only when
// "confirm_btn" was pressed; "cancel_btn", "closebtn", Escape and every other way of closing give 0.

#include "ui/WindowImplBase.h"

#include <functional>

namespace t47::ui {

class CMsgWnd : public WindowImplBase
{
    Q_OBJECT

  public:
    /// Button sets: confirm only, or confirm and cancel.
    static constexpr int kButtonsConfirm = 0;
    static constexpr int kButtonsConfirmCancel = 1;

    /// Shows a message box modally and returns its result. An empty title or text keeps the
    /// layout's; `textIsHtml` switches the text to rich text. Returns 0 when the layout is missing.
    static int MessageBox(QWidget* owner, const QString& title, const QString& text, bool textIsHtml, int dpi,
                          int buttons);

    /// Opens a message box modal to its owner and returns at once; `done` receives the result.
    /// The box deletes itself when it closes. Returns nullptr (and calls `done` with 0) when the
    /// layout is missing.
    static CMsgWnd* MessageBoxAsync(QWidget* owner, const QString& title, const QString& text,
                                    bool textIsHtml, int dpi, int buttons, std::function<void(int)> done);

    explicit CMsgWnd(QWidget* owner);

    QString GetWindowClassName() const override { return QStringLiteral("MsgWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("XML_MSG"); }

    /// Fills the built box: title and text keys, text format, button set, DPI.
    void SetMessage(const QString& title, const QString& text, bool textIsHtml, int dpi, int buttons);

  protected:
    void Notify(TNotifyUI& msg) override;
};

} // namespace t47::ui
