/*
 * Fills and sizes the about window. InitWindow and each UM_LANGUAGE_CHANGED message run
 * ShowVersion and then FitToContent, so the translated text is in place before the height is
 * measured. The build stops unless it defines T47_VERSION.
 */
#include "app/CAboutWnd.h"

#include "app/MainWndMessages.h"
#include "ui/LanguageText.h"
#include "ui/NotifyTypes.h"

#include <QLabel>
#include <QLayout>

#include <algorithm>

#ifndef T47_VERSION
#error "T47_VERSION is given by the build"
#endif

namespace t47 {
namespace {

constexpr QLatin1String kVersionLabel{"software_ver_label"};
constexpr QLatin1String kTextProbe{"text_test"};
constexpr QLatin1String kVersionKey{"software_rev_text"};
constexpr QLatin1String kHomepageButton{"homepage_btn"};

} // namespace

QString ProgramVersionText()
{
    // For example, a T47_VERSION of "1.2.3" gives "V1.2.3".
    return QStringLiteral("V") + QStringLiteral(T47_VERSION);
}

CAboutWnd::CAboutWnd(ui::WindowImplBase* mainWindow) : WindowImplBase(mainWindow, Qt::Tool)
{
    SetTitleKey(QStringLiteral("about_title_text"));
    // Without an owner the window keeps its own DPI.
    if (mainWindow != nullptr)
        SetDPI(mainWindow->GetDPI());
}

void CAboutWnd::InitWindow()
{
    ShowVersion();
    FitToContent();
}

void CAboutWnd::FitToContent()
{
    QWidget* root = GetRoot();
    if (root == nullptr || root->layout() == nullptr) {
        // Without a layout there is nothing to measure, so the window is a square of kAboutWidth
        // on each side.
        resize(kAboutWidth, kAboutWidth);
        return;
    }
    root->layout()->activate();
    // Wrapped texts need the width to know their height.
    const int height = root->hasHeightForWidth() ? root->heightForWidth(kAboutWidth) : root->sizeHint().height();
    // The height is never less than the root's minimum size hint.
    resize(kAboutWidth, std::max(height, root->minimumSizeHint().height()));
}

void CAboutWnd::ShowVersion()
{
    auto* label = FindControl<QLabel>(kVersionLabel);
    if (label == nullptr)
        return;
    QString prefix;
    // The translation is read back through a hidden label, as every composed text is.
    if (QWidget* probe = FindControl(kTextProbe)) {
        ui::SetControlText(probe, kVersionKey);
        // Without the probe the prefix stays empty and only the version is shown.
        prefix = ui::GetControlText(probe);
    }
    ui::SetControlPlainText(label, prefix + ProgramVersionText());
}

void CAboutWnd::Notify(ui::TNotifyUI& msg)
{
    if (msg.IsType(ui::notify::kClick) && msg.SenderIs(kHomepageButton))
        return;
    WindowImplBase::Notify(msg);
}

qintptr CAboutWnd::HandleCustomMessage(ui::WindowMessage& msg, bool& handled)
{
    if (msg.id == UM_LANGUAGE_CHANGED) {
        ShowVersion();
        FitToContent();
        update();
        // Marked as handled here, so the base class does not also process the language change.
        handled = true;
        return 0;
    }
    return WindowImplBase::HandleCustomMessage(msg, handled);
}

} // namespace t47
