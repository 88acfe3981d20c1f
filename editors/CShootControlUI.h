#pragma once
// The mouse's recoil panel: four weapons, each a recoil file of 30 bullets, edited one bullet at a
// time (horizontal and vertical correction with their directions, and the delay after the bullet).
// It reads and writes the files in the profile folder, restores a weapon from the factory folder,
// imports and exports one weapon's file, and draws each weapon's pattern. The main window routes
// the panel's events to it; values it shows raise no events.

#include "profiles/RecoilFile.h"

#include <QWidget>

#include <filesystem>

class QAbstractButton;
class QLineEdit;

namespace t47 {

class CRecoilPatternUI;

class CShootControlUI : public QWidget
{
    Q_OBJECT

  public:
    static constexpr char kClassName[] = "ShootControl";
    static constexpr int kWeaponCount = RecoilFile::kWeaponCount;
    static constexpr int kBulletCount = RecoilFile::kBulletCount;
    /// What the edits accept: a correction travels as one byte, a delay as 16 bits.
    static constexpr int kMaxCorrection = 255;
    static constexpr int kMaxDelay = 65535;

    explicit CShootControlUI(QWidget* parent = nullptr);
    ~CShootControlUI() override;

    void SetProfileFolder(std::filesystem::path folder) { profileFolder_ = std::move(folder); }
    void SetFactoryFolder(std::filesystem::path folder) { factoryFolder_ = std::move(folder); }
    const std::filesystem::path& ProfileFolder() const { return profileFolder_; }

    /// Looks up the controls, restores every recoil file that cannot be read from the factory
    /// folder and shows weapon 0, bullet 0.
    void Init();
    /// Every control the panel works with was found by Init.
    bool AllFound() const { return allFound_; }

    /// Shows weapon `weapon` (clamped to 0–3) and its pattern; the bullet is not loaded here.
    void SelectWeapon(int weapon);
    /// Shows bullet `bullet` (clamped to 0–29) and loads it.
    void SelectBullet(int bullet);
    void PreviousBullet() { SelectBullet(currentBullet_ - 1); }
    void NextBullet() { SelectBullet(currentBullet_ + 1); }
    int CurrentWeapon() const { return currentWeapon_; }
    int CurrentBullet() const { return currentBullet_; }

    /// Shows the current bullet of the current weapon's file.
    void LoadBullet();
    /// Writes what the edits and checks show into the current bullet of the current weapon's
    /// file. Text that is no number counts as 0; numbers are held to what the mouse takes. The
    /// file is written only when the bullet changed. False when the file could not be written.
    bool SaveBullet();
    /// The bullet as the controls show it.
    RecoilBullet ShownBullet() const;
    /// Gives the x and y checks the text of the direction they stand for.
    void UpdateCheckTexts();

    /// Copies the current weapon's factory file over its file and shows the bullet again. False,
    /// with the file as it was, when the factory file cannot be read or the file not written.
    bool Reset();
    /// Copies `path` over the current weapon's file (only a recoil file is taken) and shows the
    /// bullet again. An empty path does nothing and reports kImported.
    RecoilImport Import(const std::filesystem::path& path);
    /// Copies the current weapon's file to `path`, byte for byte. An empty path does nothing;
    /// false when the copy failed.
    bool Export(const std::filesystem::path& path);

    std::filesystem::path WeaponFile(int weapon) const { return RecoilFile::PathIn(profileFolder_, weapon); }

  private:
    RecoilFile LoadWeapon(int weapon) const;
    void ShowBullet(const RecoilBullet& bullet);
    void ShowPattern(int weapon);
    QAbstractButton* Button(const QString& name) const;
    QLineEdit* Edit(const char* name) const;

    std::filesystem::path profileFolder_;
    std::filesystem::path factoryFolder_;
    int currentWeapon_ = 0;
    int currentBullet_ = -1;
    bool allFound_ = false;
};

} // namespace t47
