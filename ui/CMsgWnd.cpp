/*
 * Builds, fills and runs the message box. BuildBox creates the window and loads its layout through
 * Create, SetMessage fills the title, text and buttons, and the box is centred. MessageBox then
 * runs it modally, while MessageBoxAsync opens it and hands the result to a callback. Notify turns
 * clicks on the confirm and cancel buttons into Close(1) and Close(0) and passes every other
 * notification to WindowImplBase. A box whose Create fails is deleted at once, and both entry
 * points then report 0.
 */
#include "ui/CMsgWnd.h"

#include "ui/LanguageText.h"
#include "ui/NotifyTypes.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcMsgWnd, "t47.ui.msgwnd", QtWarningMsg)

namespace t47::ui {
namespace {

constexpr QLatin1String kTitleLabel{"MessageTitle"};
constexpr QLatin1String kTextLabel{"MessageText"};
constexpr QLatin1String kConfirmButton{"confirm_btn"};
constexpr QLatin1String kCancelButton{"cancel_btn"};
constexpr char kTitleKey[] = "msgwnd_title_text";

// SetMessage must run after a successful Create, because it finds the labels and buttons by name
// and they exist only once the layout is loaded.
CMsgWnd* BuildBox(QWidget* owner, const QString& title, const QString& text, bool textIsHtml, int dpi,
                  int buttons)
{
    auto* box = new CMsgWnd(owner);
    if (!box->Create()) {
        qCWarning(lcMsgWnd) << "message box layout missing; nothing can be confirmed";
        delete box;
        return nullptr;
    }
    box->SetMessage(title, text, textIsHtml, dpi, buttons);
    box->CenterWindow();
    return box;
}

} // namespace

CMsgWnd::CMsgWnd(QWidget* owner) : WindowImplBase(owner, Qt::Dialog)
{
    SetTitleKey(QLatin1String(kTitleKey));
}

int CMsgWnd::MessageBox(QWidget* owner, const QString& title, const QString& text, bool textIsHtml, int dpi,
                        int buttons)
{
    // A QPointer, so the check after ShowModal sees nullptr when the box was destroyed during its
    // own event loop. deleteLater postpones deletion until control is back in the event loop.
    QPointer<CMsgWnd> box = BuildBox(owner, title, text, textIsHtml, dpi, buttons);
    if (!box)
        return 0;
    const int result = box->ShowModal();
    // The owner may have taken the box with it while the box ran.
    if (box)
        box->deleteLater();
    return result;
}

CMsgWnd* CMsgWnd::MessageBoxAsync(QWidget* owner, const QString& title, const QString& text, bool textIsHtml,
                                  int dpi, int buttons, std::function<void(int)> done)
{
    CMsgWnd* box = BuildBox(owner, title, text, textIsHtml, dpi, buttons);
    if (box == nullptr) {
        if (done)
            done(0);
        return nullptr;
    }
    // Set before the box opens, because nothing else here deletes an asynchronous box; it frees
    // itself when it is closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->ShowModalAsync(std::move(done));
    return box;
}

void CMsgWnd::SetMessage(const QString& title, const QString& text, bool textIsHtml, int dpi, int buttons)
{
    if (!SetDPI(dpi))
        qCDebug(lcMsgWnd) << "MSG_WND DPI SET ERROR";
    // An empty title or text leaves the label showing what the layout already has.
    if (auto* titleLabel = FindControl<QLabel>(kTitleLabel); titleLabel != nullptr && !title.isEmpty())
        SetControlText(titleLabel, title);
    if (auto* textLabel = FindControl<QLabel>(kTextLabel); textLabel != nullptr && !text.isEmpty()) {
        textLabel->setTextFormat(textIsHtml ? Qt::RichText : Qt::PlainText);
        SetControlText(textLabel, text);
    }
    if (QWidget* cancel = FindControl(kCancelButton))
        cancel->setVisible(buttons == kButtonsConfirmCancel);
    if (QWidget* confirm = FindControl(kConfirmButton))
        confirm->setVisible(true);
}

void CMsgWnd::Notify(TNotifyUI& msg)
{
    if (msg.IsType(notify::kClick)) {
        if (msg.SenderIs(kConfirmButton)) {
            Close(1);
            return;
        }
        if (msg.SenderIs(kCancelButton)) {
            Close(0);
            return;
        }
    }
    WindowImplBase::Notify(msg);
}

} // namespace t47::ui
