/*
 * Wraps a ProfileList model in the profile bar's widgets. Each operation is forwarded to list_,
 * then ShowState redraws the list's State() into the combo box, the name field, the function tab
 * buttons and the link controls. Child controls are found by name on first use and cached in
 * QPointers, so a destroyed control is looked up again. selectionToNotify_ decides whether a
 * selection reaches the combo as a change it reports: the list's selection listener sets it,
 * loading, refreshing and showing the running profile clear it, and ShowItems consumes it.
 * PolishControls wires the tab buttons and the Enter key once, on the first LoadProfileList.
 */
#include "editors/CDeviceProfileUI.h"

#include "ui/CPaintManagerUI.h"
#include "ui/CResourceManager.h"
#include "ui/LanguageText.h"
#include "ui/SkinPaths.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QIcon>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace t47 {

CDeviceProfileUI::CDeviceProfileUI(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    // The listener only raises the flag; the next ShowItems turns it into a selection change that
    // the combo reports.
    list_.SetSelectionListener([this](int) { selectionToNotify_ = true; });
}

template <class T> T* CDeviceProfileUI::Child(QPointer<T>& cache, const char* name) const
{
    // A null cache, whether never filled or left null by a destroyed control, triggers a new
    // search; a failed cast stays null, so that search repeats on every call.
    if (cache.isNull())
        cache = qobject_cast<T*>(ui::CPaintManagerUI::FindSubControlByName(this, QLatin1String(name)));
    return cache.data();
}

QComboBox* CDeviceProfileUI::Combo() const
{
    return Child(combo_, kComboName);
}

QLineEdit* CDeviceProfileUI::NameEdit() const
{
    return Child(nameEdit_, kNameEditName);
}

QWidget* CDeviceProfileUI::Menu() const
{
    return Child(menu_, kMenuName);
}

QAbstractButton* CDeviceProfileUI::TabButton(size_t index) const
{
    // index must lie within kTabButtons; the name is copied into a std::string so that a
    // null-terminated pointer can be passed on.
    const std::string name(ProfileList::kTabButtons[index]);
    return Child(tabs_[index], name.c_str());
}

void CDeviceProfileUI::SetDeviceKind(int kind)
{
    kind_ = kind;
    list_.SetDeviceKind(kind);
}

void CDeviceProfileUI::SetFolders(const std::filesystem::path& deviceFolder,
                                  const std::filesystem::path& factoryPath)
{
    list_.SetFolders(deviceFolder, factoryPath);
}

namespace {

constexpr char kRenameButtonName[] = "device_profile_edit_save_btn";
/// Room the combo's arrow and padding take from its text.
constexpr int kComboChrome = 44;
/// Room the link mark of a linked profile takes beside its text.
constexpr int kLinkIconRoom = 22;
constexpr char kLinkIconFile[] = "icons/link.svg";
/// Between a profile's name and its applications in the combo.
constexpr char kLinkSeparator[] = "  \u2192 ";
/// The tool tip of a linked profile: the name, then the applications on a line of their own.
constexpr char kLinkToolTipKey[] = "profile_link_tip";

} // namespace

void CDeviceProfileUI::PolishControls()
{
    // Runs once per bar, even if some controls were missing at the time; later loads do not try
    // again.
    if (polished_)
        return;
    polished_ = true;
    // A click on the selected function tab keeps it selected (a checkable button would drop its
    // mark); which tab is selected is the list's business (ShowTabs).
    for (size_t tab = 0; tab < ProfileList::kTabButtons.size(); ++tab) {
        if (QAbstractButton* button = TabButton(tab))
            connect(button, &QAbstractButton::clicked, this, [button](bool checked) {
                // A click that left the button checked is ignored; one that unchecked it is undone
                // with signals blocked, so no toggled signal is emitted.
                if (checked)
                    return;
                const QSignalBlocker quiet(button);
                button->setChecked(true);
            });
    }
    // Enter in the name field renames, as the button beside it does.
    auto* rename = qobject_cast<QAbstractButton*>(
        ui::CPaintManagerUI::FindSubControlByName(this, QLatin1String(kRenameButtonName)));
    // Both the field and the rename button must exist; otherwise Enter is not connected.
    if (QLineEdit* edit = NameEdit(); edit != nullptr && rename != nullptr)
        connect(edit, &QLineEdit::returnPressed, rename, &QAbstractButton::click);
}

QString CDeviceProfileUI::ShownName(const QString& name) const
{
    const QComboBox* combo = Combo();
    if (combo == nullptr)
        return name;
    // The combo's current width is clamped between its minimum and maximum: width 100 with minimum
    // 150 and maximum 300 gives 150.
    const int width = std::min(combo->maximumWidth(), std::max(combo->width(), combo->minimumWidth()));
    // At least 40 pixels are kept for the text; a 150-pixel combo leaves 150 - 44 = 106.
    return combo->fontMetrics().elidedText(name, Qt::ElideRight, std::max(width - kComboChrome, 40));
}

QString CDeviceProfileUI::ShownItem(const QString& name, const QString& link) const
{
    if (link.isEmpty())
        return ShownName(name);
    const QComboBox* combo = Combo();
    const QString text = name + QString::fromUtf8(kLinkSeparator) + link;
    if (combo == nullptr)
        return text;
    const int width = std::min(combo->maximumWidth(), std::max(combo->width(), combo->minimumWidth()));
    // A 200-pixel combo leaves 200 - 44 - 22 = 134 pixels, of which the name may take up to 67.
    const int room = std::max(width - kComboChrome - kLinkIconRoom, 40);
    // The name keeps at least half of the room; the applications get what is left.
    const QFontMetrics metrics = combo->fontMetrics();
    const QString shownName = metrics.elidedText(name, Qt::ElideRight, room / 2);
    // The link gets the room left after the shown name and the separator, but never less than 20
    // pixels; with nameWidth 80 that is 134 - 80 = 54.
    const int nameWidth = metrics.horizontalAdvance(shownName + QString::fromUtf8(kLinkSeparator));
    return shownName + QString::fromUtf8(kLinkSeparator) +
           metrics.elidedText(link, Qt::ElideRight, std::max(room - nameWidth, 20));
}

QString CDeviceProfileUI::LinkLabel(int index) const
{
    // Labels are keyed by profile UUID, so a label stays with its profile when positions change.
    const auto found = linkLabels_.find(list_.ProfileUUIDAt(index));
    return found != linkLabels_.end() ? found->second : QString();
}

void CDeviceProfileUI::SetLinkLabels(std::map<std::string, QString> labels)
{
    // An equal map returns early and causes no redraw.
    if (labels == linkLabels_)
        return;
    linkLabels_ = std::move(labels);
    ShowState();
}

void CDeviceProfileUI::SetLinking(bool available, const QString& noteKey)
{
    linkingAvailable_ = available;
    linkNoteKey_ = noteKey;
    ShowLinkControls();
}

void CDeviceProfileUI::ShowLinkControls()
{
    const auto control = [this](const char* name) {
        return ui::CPaintManagerUI::FindSubControlByName(this, QLatin1String(name));
    };
    if (QWidget* link = control(kLinkButtonName))
        link->setVisible(linkingAvailable_);
    // Unlinking works wherever a link exists, also where no new link can be made.
    if (QWidget* unlink = control(kUnlinkButtonName))
        unlink->setVisible(!LinkLabel(list_.GetSelectedIndex()).isEmpty());
    if (QWidget* note = control(kLinkNoteName)) {
        // A narrow window may cut the note: its tool tip holds it whole.
        if (!linkNoteKey_.isEmpty()) {
            // With an empty key, the note keeps its last text and is only hidden.
            ui::SetControlText(note, linkNoteKey_);
            ui::SetControlToolTip(note, linkNoteKey_);
        }
        note->setVisible(!linkNoteKey_.isEmpty());
    }
}

QString CDeviceProfileUI::ItemName(int index) const
{
    const QComboBox* combo = Combo();
    // An index out of range gives an empty string; the full, uncut name is read from
    // kFullNameRole.
    if (combo == nullptr || index < 0 || index >= combo->count())
        return {};
    return combo->itemData(index, kFullNameRole).toString();
}

int CDeviceProfileUI::ProfileCount() const
{
    return static_cast<int>(list_.State().items.size());
}

void CDeviceProfileUI::LoadProfileList()
{
    PolishControls();
    list_.LoadProfileList();
    selectionToNotify_ = false; // loading selects without notification
    ShowState();
}

void CDeviceProfileUI::SelectTab(int tab)
{
    list_.SelectTab(tab);
    ShowTabs(list_.State());
}

int CDeviceProfileUI::GetSelectedIndex() const
{
    const QComboBox* combo = Combo();
    return combo != nullptr ? combo->currentIndex() : -1;
}

bool CDeviceProfileUI::SelectProfile(int position, bool notify)
{
    const bool selected = list_.SelectProfile(position, notify);
    // The combo may already show the position (the user picked it): notify only on request.
    selectionToNotify_ = selected && notify && GetSelectedIndex() != position;
    ShowState();
    return selected;
}

bool CDeviceProfileUI::ShowRunningProfile(int position)
{
    const bool shown = list_.ShowRunningProfile(position);
    // The running profile is shown without a selection notification.
    selectionToNotify_ = false;
    ShowState();
    return shown;
}

bool CDeviceProfileUI::AddProfile()
{
    const bool added = list_.AddProfile();
    ShowState();
    return added;
}

bool CDeviceProfileUI::DeleteProfile()
{
    const bool deleted = list_.DeleteProfile();
    ShowState();
    return deleted;
}

bool CDeviceProfileUI::CopyProfile()
{
    const bool copied = list_.CopyProfile();
    ShowState();
    return copied;
}

bool CDeviceProfileUI::ImportProfile(const std::filesystem::path& path)
{
    const bool imported = list_.ImportProfile(path);
    ShowState();
    return imported;
}

bool CDeviceProfileUI::ExportProfile(const std::filesystem::path& path)
{
    // Exporting changes no state, so nothing is redrawn.
    return list_.ExportProfile(path);
}

bool CDeviceProfileUI::ResetProfile()
{
    const bool reset = list_.ResetProfile();
    ShowState();
    return reset;
}

int CDeviceProfileUI::RenameProfile(const QString& name)
{
    const RenameResult result = list_.RenameProfile(name.toStdString());
    // Only a finished rename redraws; any other result is returned as its integer value, and the
    // bar is left unchanged.
    if (result == RenameResult::Done)
        ShowState();
    return static_cast<int>(result);
}

QString CDeviceProfileUI::GetProfileNameEdit() const
{
    const QLineEdit* edit = NameEdit();
    // Without a name field, the list's copy of the edit text is returned.
    return edit != nullptr ? edit->text() : QString::fromStdString(list_.GetProfileNameEdit());
}

void CDeviceProfileUI::SetProfileNameEdit(const QString& name)
{
    // The list keeps the text as well, so GetProfileNameEdit has it even without the field.
    list_.SetProfileNameEdit(name.toStdString());
    if (QLineEdit* edit = NameEdit())
        edit->setText(name);
}

void CDeviceProfileUI::Refresh()
{
    selectionToNotify_ = false;
    ShowState();
}

void CDeviceProfileUI::ShowProfileName()
{
    const ProfileBarState state = list_.State();
    // A selection outside the items, such as -1, leaves the field unchanged.
    if (state.selected >= 0 && static_cast<size_t>(state.selected) < state.items.size())
        SetProfileNameEdit(QString::fromStdString(state.items[static_cast<size_t>(state.selected)]));
}

void CDeviceProfileUI::ToggleProfileMenu()
{
    if (QWidget* menu = Menu())
        menu->setVisible(menu->isHidden());
}

bool CDeviceProfileUI::IsProfileMenuShown() const
{
    const QWidget* menu = Menu();
    return menu != nullptr && !menu->isHidden();
}

// --- showing the list's state ------------------------------------------------------------------

void CDeviceProfileUI::ShowState()
{
    const ProfileBarState state = list_.State();
    ShowItems(state);
    // Every redraw overwrites the name field with the list's edit text.
    if (QLineEdit* edit = NameEdit())
        edit->setText(QString::fromStdString(state.nameEdit));
    ShowTabs(state);
    ShowLinkControls();
}

void CDeviceProfileUI::ShowItems(const ProfileBarState& state)
{
    QComboBox* combo = Combo();
    if (combo == nullptr) {
        // Without a combo, a pending notification is dropped, so it cannot fire on a later redraw.
        selectionToNotify_ = false;
        return;
    }
    QStringList items;
    QStringList links;
    for (size_t i = 0; i < state.items.size(); ++i) {
        items.append(QString::fromStdString(state.items[i]));
        links.append(LinkLabel(static_cast<int>(i)));
    }
    QStringList shown;
    QStringList shownLinks;
    // The combo's current rows are read back by full name and link so they can be compared with
    // the list.
    for (int i = 0; i < combo->count(); ++i) {
        shown.append(ItemName(i));
        shownLinks.append(combo->itemData(i, kLinkRole).toString());
    }
    {
        // Signals stay blocked while rows are rebuilt and the index is set, so clearing and
        // refilling the combo report no selection change.
        const QSignalBlocker quiet(combo);
        // Rows are rebuilt only when a name or a link differs; otherwise the existing rows, icons
        // and tool tips stay as they are.
        if (items != shown || links != shownLinks) {
            combo->clear();
            const QIcon linkIcon(ui::ResolveSkinFile(QLatin1String(kLinkIconFile)));
            for (qsizetype i = 0; i < items.size(); ++i) {
                const QString& item = items[i];
                const QString& link = links[i];
                // A long name is cut with "…" to the combo's width; the tool tip shows it whole.
                if (link.isEmpty())
                    combo->addItem(ShownItem(item, link));
                else
                    combo->addItem(linkIcon, ShownItem(item, link));
                const int row = combo->count() - 1;
                combo->setItemData(row, item, kFullNameRole);
                combo->setItemData(row, link, kLinkRole);
                QString tip = item;
                if (!link.isEmpty())
                    tip += QLatin1Char('\n') + ui::CResourceManager::Instance().GetText(QLatin1String(kLinkToolTipKey)) +
                           QLatin1Char(' ') + link;
                combo->setItemData(row, tip, Qt::ToolTipRole);
                // Each row gets the fixed height kItemHeight; the width of 0 in the size hint
                // leaves the width to the combo.
                combo->setItemData(row, QSize(0, kItemHeight), Qt::SizeHintRole);
            }
        }
        if (selectionToNotify_)
            combo->setCurrentIndex(-1); // so that the selection below is a change the combo reports
        else
            combo->setCurrentIndex(state.selected);
    }
    // With the blocker gone, moving the selection from -1 makes the combo emit its change; the
    // flag is cleared first, so a handler that redraws does not trigger it again.
    if (selectionToNotify_) {
        selectionToNotify_ = false;
        combo->setCurrentIndex(state.selected);
    }
}

void CDeviceProfileUI::ShowTabs(const ProfileBarState& state)
{
    // Only as many buttons as the state has tabs are touched, and missing buttons are skipped.
    for (size_t i = 0; i < state.tabs.size(); ++i) {
        QAbstractButton* button = TabButton(i);
        if (button == nullptr)
            continue;
        {
            const QSignalBlocker quiet(button);
            // Buttons are made checkable before being checked, with signals blocked so this redraw
            // emits no toggle.
            button->setCheckable(true);
            button->setChecked(state.tabs[i].selected);
        }
        // Visibility values other than Shown and Hidden leave the button's visibility as it is.
        if (state.tabs[i].visibility == TabVisibility::Shown)
            button->setVisible(true);
        else if (state.tabs[i].visibility == TabVisibility::Hidden)
            button->setVisible(false);
    }
}

} // namespace t47
