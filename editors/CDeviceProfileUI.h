#pragma once
// The profile bar of a device page: the combo of the device's profiles, the name edit, the folding
// menu of profile buttons and the strip of tab buttons that switch the page's editor panels. It is a
// thin view over ProfileList, which owns "ProfileList.ini" and the profile files; every operation
// runs on the list and then shows the list's state. The main window routes the bar's buttons here.

#include "profiles/ProfileList.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <filesystem>
#include <map>
#include <string>

class QAbstractButton;
class QComboBox;
class QLineEdit;

namespace t47 {

class CDeviceProfileUI : public QWidget
{
    Q_OBJECT

  public:
    static constexpr char kClassName[] = "DeviceProfile";
    /// Children the bar looks up by name (any letter case).
    static constexpr char kComboName[] = "device_profile_combo";
    static constexpr char kNameEditName[] = "device_profile_name_edit";
    static constexpr char kMenuName[] = "profile_menu_layout";
    static constexpr int kItemHeight = 30;

    explicit CDeviceProfileUI(QWidget* parent = nullptr);

    QString GetClass() const { return QLatin1String(kClassName); }

    // --- set-up (page construction) --------------------------------------------------------
    void SetDeviceKind(int kind);
    int GetDeviceKind() const { return kind_; }
    void SetFolders(const std::filesystem::path& deviceFolder, const std::filesystem::path& factoryPath);
    /// Reads the list (creating "profile1" on first start), fills the combo, selects the stored
    /// profile without notification and shows the tab buttons the device kind has.
    void LoadProfileList();
    /// Marks tab button n (1–8) selected without raising its selection event; any other value
    /// clears the first seven.
    void SelectTab(int tab);

    // --- selection ---------------------------------------------------------------------------
    /// The combo's selection (what the user picked), -1 when none or when there is no combo.
    int GetSelectedIndex() const;
    /// Selects profile `position`; the combo raises "itemselect" only when `notify` is set.
    bool SelectProfile(int position, bool notify);
    const std::string& GetCurrentProfileUUID() const { return list_.GetCurrentProfileUUID(); }
    /// Shows profile `position` as the one the device runs for the application in front, without
    /// notification and without storing it as the user's choice.
    bool ShowRunningProfile(int position);
    std::filesystem::path GetCurrentProfilePath() const { return list_.GetCurrentProfilePath(); }

    // --- commands of the bar's buttons ----------------------------------------------------
    bool AddProfile();
    /// Deletes the selected profile (never the last); the combo then selects the profile before
    /// it and raises "itemselect", as a selection by the user does.
    bool DeleteProfile();
    bool CopyProfile();
    bool ImportProfile(const std::filesystem::path& path);
    bool ExportProfile(const std::filesystem::path& path);
    bool ResetProfile();
    /// 1 renamed, 0 name taken (or no profile), 2 blank name, -1 the list could not be written.
    int RenameProfile(const QString& name);

    /// The text of the name edit as the user left it.
    QString GetProfileNameEdit() const;
    void SetProfileNameEdit(const QString& name);
    /// The name edit shows the selected profile's name again.
    void ShowProfileName();
    /// Shows "profile_menu_layout" when hidden, hides it when shown.
    void ToggleProfileMenu();
    bool IsProfileMenuShown() const;

    const ProfileList& List() const { return list_; }
    /// The list the bar shows: the device service works on it too, and tells the window, which
    /// then has the bar show it again (Refresh).
    ProfileList& List() { return list_; }
    /// Shows the list as it stands after a change made elsewhere; raises no selection event (the
    /// one who changed it has put the device on its profile).
    void Refresh();

    // --- links to applications --------------------------------------------------------------
    static constexpr char kLinkButtonName[] = "device_link_btn";
    static constexpr char kUnlinkButtonName[] = "device_unlink_btn";
    static constexpr char kLinkNoteName[] = "profile_link_note";
    /// The applications of each linked profile for people, by profile UUID: the combo shows them
    /// beside the names, and the unlink button shows for a linked profile.
    void SetLinkLabels(std::map<std::string, QString> labels);
    /// The link button shows when the desktop tells which application is in front; `noteKey` (a
    /// language key, empty for none) says what automatic switching can or cannot do here.
    void SetLinking(bool available, const QString& noteKey);
    /// The applications of the profile at combo position `index` for people; empty when unlinked.
    QString LinkLabel(int index) const;

    /// The whole name of combo item `index` (the combo may show it shortened).
    QString ItemName(int index) const;
    /// The profile count (tests and the main window's messages).
    int ProfileCount() const;

  private:
    static constexpr int kFullNameRole = Qt::UserRole + 0x5d00;
    static constexpr int kLinkRole = Qt::UserRole + 0x5d01;
    /// Hides the commands not built yet; Enter in the name field renames. Once.
    void PolishControls();
    QString ShownName(const QString& name) const;
    /// Shows the list's state; a pending selection notification goes out through the combo.
    void ShowState();
    void ShowItems(const ProfileBarState& state);
    void ShowTabs(const ProfileBarState& state);
    void ShowLinkControls();
    /// The combo's text for an item: the name, then its applications, cut to the combo's width.
    QString ShownItem(const QString& name, const QString& link) const;
    QComboBox* Combo() const;
    QLineEdit* NameEdit() const;
    QWidget* Menu() const;
    QAbstractButton* TabButton(size_t index) const;
    template <class T> T* Child(QPointer<T>& cache, const char* name) const;

    ProfileList list_;
    int kind_ = 0;
    bool selectionToNotify_ = false;
    bool polished_ = false;
    std::map<std::string, QString> linkLabels_;
    bool linkingAvailable_ = false;
    QString linkNoteKey_;
    mutable QPointer<QComboBox> combo_;
    mutable QPointer<QLineEdit> nameEdit_;
    mutable QPointer<QWidget> menu_;
    mutable std::array<QPointer<QAbstractButton>, 8> tabs_;
};

} // namespace t47
