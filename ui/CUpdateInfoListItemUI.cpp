/*
 * Drives one row of the update list, built from a layout file. The row looks up its child widgets
 * by object name each time it needs them, so a missing child makes the matching setter do nothing
 * and the getter return an empty string or false. SetState reads the state's entry in kStateLooks
 * and from it sets the status text key, shows or hides the busy, progress and done marks, and
 * checks or enables the check box. It then restyles the check box's text colours for that state.
 * The other setters write text through SetControlText (a language key) or SetControlPlainText.
 */
#include "ui/CUpdateInfoListItemUI.h"

#include "ui/CDialogBuilder.h"
#include "ui/LanguageText.h"

#include <QCheckBox>
#include <QLabel>

#include <array>

namespace t47::ui {
namespace {

constexpr char kCheckBox[] = "check_name_select";
constexpr char kInstalledLabel[] = "update_cur_version";
constexpr char kAvailableLabel[] = "update_new_version";
constexpr char kStatusLabel[] = "update_state_text";
constexpr char kBusyMark[] = "update_busy_mark";
constexpr char kProgressLabel[] = "update_progress_value";
constexpr char kDoneMark[] = "update_done_mark";

// ClearAndDisable also unchecks the box; Disable keeps whatever check mark it has.
enum class CheckRule { ClearAndDisable, Enable, Disable };

struct StateLook
{
    const char* textKey;
    bool busy;
    bool done;
    CheckRule check;
};

// Indexed by state, so entry i is state i. SetState and StateTextKey both bound their input by
// this array's size, so a new state needs only a new entry.
constexpr std::array<StateLook, 9> kStateLooks{{
    {"LessUpdateText", false, false, CheckRule::ClearAndDisable},
    {"NeedUpdateText", false, false, CheckRule::Enable},
    {"NeedUpdateText", false, false, CheckRule::Enable},
    {"DownloadWaitText", false, false, CheckRule::Disable},
    {"DownloadIngText", true, false, CheckRule::Disable},
    {"DownloadOkText", false, true, CheckRule::Disable},
    {"UpdateIngText", true, false, CheckRule::ClearAndDisable},
    {"UpdateOkText", false, false, CheckRule::Disable},
    {"UpdateFailText", false, false, CheckRule::Enable},
}};

struct CheckColors
{
    quint32 text;
    quint32 disabled;
};

// ARGB values with alpha in the top byte; ArgbName turns them into "#AARRGGBB" names for the style
// sheet.
constexpr CheckColors kPendingColors{0xFF0099FF, 0xFF0078C8};
constexpr CheckColors kSettledColors{0xFFFFFFFF, 0xFF666666}; // states 0 and 7

QString ArgbName(quint32 argb)
{
    return QColor::fromRgba(argb).name(QColor::HexArgb);
}

} // namespace

CUpdateInfoListItemUI::CUpdateInfoListItemUI(QWidget* parent) : CListContainerElementUI(parent) {}

CUpdateInfoListItemUI* CUpdateInfoListItemUI::CreateFromLayout(QWidget* parent, CPaintManagerUI* manager)
{
    QWidget* built = CDialogBuilder::Create(QLatin1String(kItemLayout), parent, manager);
    auto* row = qobject_cast<CUpdateInfoListItemUI*>(built);
    // A built widget of another class is deleted, not left inside the parent, and the caller gets
    // nullptr.
    if (row == nullptr)
        delete built;
    return row;
}

QLabel* CUpdateInfoListItemUI::Label(const char* name) const
{
    return findChild<QLabel*>(QLatin1String(name));
}

QCheckBox* CUpdateInfoListItemUI::GetCheckBox() const
{
    return findChild<QCheckBox*>(QLatin1String(kCheckBox));
}

bool CUpdateInfoListItemUI::SetState(int state)
{
    // Repeating the current state returns false before any widget is touched, so a text set with
    // SetStatusText stays until the state really changes. For example, SetState(4) twice returns
    // true, then false.
    if (state == m_state || state < 0 || state >= int(kStateLooks.size()))
        return false;
    m_state = state;
    const StateLook& look = kStateLooks[size_t(state)];
    if (QLabel* status = Label(kStatusLabel))
        SetControlText(status, QLatin1String(look.textKey));
    if (QWidget* busy = findChild<QWidget*>(QLatin1String(kBusyMark)))
        busy->setVisible(look.busy);
    if (QLabel* progress = Label(kProgressLabel))
        progress->setVisible(look.busy);
    if (QWidget* done = findChild<QWidget*>(QLatin1String(kDoneMark)))
        done->setVisible(look.done);
    if (QCheckBox* check = GetCheckBox()) {
        if (look.check == CheckRule::ClearAndDisable)
            check->setChecked(false);
        // Only Enable leaves the box usable. State 6 both unchecks and disables it; state 5
        // disables it but keeps its check mark.
        check->setEnabled(look.check == CheckRule::Enable);
    }
    ApplyCheckColors(state);
    return true;
}

void CUpdateInfoListItemUI::ApplyCheckColors(int state)
{
    QCheckBox* check = GetCheckBox();
    if (check == nullptr)
        return;
    // Only states 0 and 7 take the settled colours; every other state, 8 included, takes the
    // pending ones.
    const CheckColors& colors = state == 0 || state == 7 ? kSettledColors : kPendingColors;
    // The same colour %1 is given to the checked state, so checking the box does not change its
    // text colour. Each call replaces the whole style sheet.
    check->setStyleSheet(QStringLiteral("QCheckBox { color: %1; } QCheckBox:checked { color: %1; } "
                                        "QCheckBox:disabled { color: %2; }")
                             .arg(ArgbName(colors.text), ArgbName(colors.disabled)));
}

void CUpdateInfoListItemUI::SetItemName(const QString& name)
{
    if (QCheckBox* check = GetCheckBox())
        SetControlPlainText(check, name);
}

QString CUpdateInfoListItemUI::GetItemName() const
{
    const QCheckBox* check = GetCheckBox();
    return check != nullptr ? check->text() : QString();
}

void CUpdateInfoListItemUI::SetInstalledVersion(const QString& label)
{
    if (QLabel* installed = Label(kInstalledLabel))
        SetControlPlainText(installed, label);
}

QString CUpdateInfoListItemUI::GetInstalledVersion() const
{
    const QLabel* installed = Label(kInstalledLabel);
    return installed != nullptr ? installed->text() : QString();
}

void CUpdateInfoListItemUI::SetAvailableVersion(const QString& label)
{
    if (QLabel* available = Label(kAvailableLabel))
        SetControlPlainText(available, label);
}

QString CUpdateInfoListItemUI::GetAvailableVersion() const
{
    const QLabel* available = Label(kAvailableLabel);
    return available != nullptr ? available->text() : QString();
}

void CUpdateInfoListItemUI::SetProgress(int percent)
{
    // The value is not clamped: 42 shows "42%", and 150 would show "150%".
    if (QLabel* progress = Label(kProgressLabel))
        SetControlPlainText(progress, QStringLiteral("%1%").arg(percent));
}

QString CUpdateInfoListItemUI::StateTextKey(int state)
{
    // Uses the same bound as SetState, so kNoState (-1) gives an empty key.
    if (state < 0 || state >= int(kStateLooks.size()))
        return {};
    return QLatin1String(kStateLooks[size_t(state)].textKey);
}

void CUpdateInfoListItemUI::SetStatusText(const QString& key)
{
    if (QLabel* status = Label(kStatusLabel))
        SetControlText(status, key);
}

bool CUpdateInfoListItemUI::IsChecked() const
{
    const QCheckBox* check = GetCheckBox();
    return check != nullptr && check->isChecked();
}

void CUpdateInfoListItemUI::SetChecked(bool checked)
{
    if (QCheckBox* check = GetCheckBox())
        check->setChecked(checked);
}

bool CUpdateInfoListItemUI::IsCheckEnabled() const
{
    const QCheckBox* check = GetCheckBox();
    return check != nullptr && check->isEnabled();
}

void CUpdateInfoListItemUI::SetCheckEnabled(bool enabled)
{
    if (QCheckBox* check = GetCheckBox())
        check->setEnabled(enabled);
}

} // namespace t47::ui
