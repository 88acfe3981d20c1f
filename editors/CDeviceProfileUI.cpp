#include "editors/CDeviceProfileUI.h"

#include "ui/CPaintManagerUI.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace t47 {

CDeviceProfileUI::CDeviceProfileUI(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    list_.SetSelectionListener([this](int) { selectionToNotify_ = true; });
}

template <class T> T* CDeviceProfileUI::Child(QPointer<T>& cache, const char* name) const
{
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

void CDeviceProfileUI::LoadProfileList()
{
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
    if (result == RenameResult::Done)
        ShowState();
    return static_cast<int>(result);
}

QString CDeviceProfileUI::GetProfileNameEdit() const
{
    const QLineEdit* edit = NameEdit();
    return edit != nullptr ? edit->text() : QString::fromStdString(list_.GetProfileNameEdit());
}

void CDeviceProfileUI::SetProfileNameEdit(const QString& name)
{
    list_.SetProfileNameEdit(name.toStdString());
    if (QLineEdit* edit = NameEdit())
        edit->setText(name);
}

void CDeviceProfileUI::ShowProfileName()
{
    const ProfileBarState state = list_.State();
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
    if (QLineEdit* edit = NameEdit())
        edit->setText(QString::fromStdString(state.nameEdit));
    ShowTabs(state);
}

void CDeviceProfileUI::ShowItems(const ProfileBarState& state)
{
    QComboBox* combo = Combo();
    if (combo == nullptr) {
        selectionToNotify_ = false;
        return;
    }
    QStringList items;
    for (const std::string& item : state.items)
        items.append(QString::fromStdString(item));
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i)
        shown.append(combo->itemText(i));
    {
        const QSignalBlocker quiet(combo);
        if (items != shown) {
            combo->clear();
            for (const QString& item : items) {
                combo->addItem(item);
                combo->setItemData(combo->count() - 1, item, Qt::ToolTipRole);
                combo->setItemData(combo->count() - 1, QSize(0, kItemHeight), Qt::SizeHintRole);
            }
        }
        if (selectionToNotify_)
            combo->setCurrentIndex(-1); // so that the selection below is a change the combo reports
        else
            combo->setCurrentIndex(state.selected);
    }
    if (selectionToNotify_) {
        selectionToNotify_ = false;
        combo->setCurrentIndex(state.selected);
    }
}

void CDeviceProfileUI::ShowTabs(const ProfileBarState& state)
{
    for (size_t i = 0; i < state.tabs.size(); ++i) {
        QAbstractButton* button = TabButton(i);
        if (button == nullptr)
            continue;
        {
            const QSignalBlocker quiet(button);
            button->setCheckable(true);
            button->setChecked(state.tabs[i].selected);
        }
        if (state.tabs[i].visibility == TabVisibility::Shown)
            button->setVisible(true);
        else if (state.tabs[i].visibility == TabVisibility::Hidden)
            button->setVisible(false);
    }
}

} // namespace t47
