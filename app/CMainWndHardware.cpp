// The main window's side of real hardware: read-only mode (its switch, the caption's mark) and the
// notice about supported devices the user may not open.

#include "app/CMainWnd.h"

#include "app/MainWndMessages.h"
#include "app/ReadOnlySetting.h"
#include "transport/DeviceAccess.h"
#include "transport/ReadOnlyGate.h"
#include "ui/LanguageText.h"

#include <QBoxLayout>

namespace t47 {
namespace {

// Keeps the main window's read-only switch and its caption mark in step, and shows a notice when
// supported devices are refused. The state lives in readOnly_: SetReadOnly stores it, saves it for
// the next start, then refreshes the mark, which is built in the caption row the first time it is
// needed. A timer runs CheckDeviceAccess over and over, and its notice label is likewise built
// once, then shown or hidden.
constexpr QLatin1String kCaption{"main_caption"};
constexpr QLatin1String kTitle{"main_title"};
constexpr QLatin1String kReadOnlyMark{"read_only_mark"};
constexpr QLatin1String kReadOnlyMarkText{"caption_read_only_text"};
constexpr QLatin1String kReadOnlyMarkTip{"caption_read_only_tip"};
constexpr QLatin1String kAccessNotice{"device_access_notice"};

} // namespace

bool CMainWnd::ReadOnly() const
{
    // Without a gate the window counts as writable.
    return readOnly_ != nullptr && readOnly_->ReadOnly();
}

void CMainWnd::SetReadOnly(bool readOnly)
{
    if (readOnly_ == nullptr)
        return;
    readOnly_->SetReadOnly(readOnly);
    // The choice holds for the next start too (the command line can only turn it on).
    SaveReadOnlyChoice(readOnly);
    ShowReadOnlyMark();
}

void CMainWnd::ShowReadOnlyMark()
{
    const bool readOnly = ReadOnly();
    // The mark is built only the first time read-only is on; after that it is only shown or
    // hidden.
    if (!readOnlyMark_ && readOnly) {
        QWidget* caption = FindControl(kCaption);
        auto* row = caption != nullptr ? qobject_cast<QBoxLayout*>(caption->layout()) : nullptr;
        if (row == nullptr)
            return;
        auto* mark = new QLabel(caption);
        mark->setObjectName(kReadOnlyMark);
        mark->setProperty("skinclass", QStringLiteral("title"));
        ui::SetControlText(mark, kReadOnlyMarkText);
        ui::SetControlToolTip(mark, kReadOnlyMarkTip);
        QWidget* title = FindControl(kTitle);
        // Example: a title at index 0 puts the mark at 1; with no title found, at is -1 and the
        // mark goes to the end of the row.
        const int at = title != nullptr ? row->indexOf(title) : -1;
        row->insertWidget(at >= 0 ? at + 1 : row->count(), mark);
        readOnlyMark_ = mark;
    }
    if (readOnlyMark_)
        readOnlyMark_->setVisible(readOnly);
}

void CMainWnd::OnDeviceAccessTimer()
{
    CheckDeviceAccess();
    // The timer is started again after each check, so the check keeps repeating.
    StartTimer(kTimerDeviceAccess, kTimerDeviceAccessMs, &CMainWnd::OnDeviceAccessTimer);
}

void CMainWnd::CheckDeviceAccess()
{
    const std::string text = PermissionNoticeText(FindRefusedNodes(backend_), UdevRuleInstalled());
    // An empty text means no device is refused: an existing notice is hidden, and none is built.
    if (text.empty()) {
        if (accessNotice_)
            accessNotice_->hide();
        return;
    }
    if (!accessNotice_) {
        QWidget* root = GetRoot();
        auto* column = root != nullptr ? qobject_cast<QBoxLayout*>(root->layout()) : nullptr;
        // With no box layout on the root the notice has no place and is skipped; the next check
        // tries again.
        if (column == nullptr)
            return;
        auto* notice = new QLabel(root);
        notice->setObjectName(kAccessNotice);
        notice->setWordWrap(true);
        notice->setTextInteractionFlags(Qt::TextSelectableByMouse);  // the commands can be copied
        notice->setContentsMargins(14, 6, 14, 6);
        column->insertWidget(1, notice);  // under the caption
        accessNotice_ = notice;
    }
    ui::SetControlPlainText(accessNotice_, QString::fromStdString(text).trimmed());
    accessNotice_->show();
}

QString CMainWnd::DeviceAccessNotice() const
{
    // A hidden or never-built notice reads as an empty string.
    return accessNotice_ && !accessNotice_->isHidden() ? accessNotice_->text() : QString();
}

} // namespace t47
