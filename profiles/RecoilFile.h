#pragma once
// The mouse's recoil files ("ShootData_N.Shoot"): one per weapon, 30 bullets of six macro events each.
// Bullet b is a left click (events 6b, 6b+1), a horizontal and a vertical move (6b+2, 6b+3) and the two
// moves' releases (6b+4, 6b+5). Other members of the document are kept when a bullet is changed.

#include "transport/MacroEvent.h"

#include <json/value.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace t47 {

/// The corrections of one bullet as the recoil editor shows them.
struct RecoilBullet
{
    bool moveLeft = false; ///< "down" on the horizontal move
    int horizontal = 0;
    bool moveUp = false; ///< "down" on the vertical move
    int vertical = 0;
    int delay = 0; ///< pause after the vertical move, milliseconds
    bool operator==(const RecoilBullet&) const = default;
};

class RecoilFile
{
  public:
    static constexpr int kWeaponCount = 4;
    static constexpr int kBulletCount = 30;
    static constexpr int kEventsPerBullet = 6;
    static constexpr int kEventCount = kBulletCount * kEventsPerBullet;

    /// Folder + "ShootData_" + weapon + ".Shoot".
    static std::filesystem::path PathIn(const std::filesystem::path& folder, int weapon);

    /// Reads the file; nullopt when it cannot be read as a JSON object (the caller restores the factory
    /// copy).
    static std::optional<RecoilFile> Load(const std::filesystem::path& path);
    /// A file of kBulletCount bullets, all given the same correction.
    static RecoilFile Uniform(const RecoilBullet& bullet);

    std::vector<MacroEvent> Events() const;
    /// The bullet read from its horizontal and vertical move events; a bullet beyond the events reads as
    /// zeros.
    RecoilBullet Bullet(int bullet) const;
    /// Rewrites the six events of the bullet; false for a bullet outside 0 to 29.
    bool SetBullet(int bullet, const RecoilBullet& value);
    bool Save(const std::filesystem::path& path) const;

    /// The six events of a bullet in file order.
    static std::vector<MacroEvent> BulletEvents(const RecoilBullet& bullet);

    const Json::Value& Document() const { return document_; }

  private:
    Json::Value document_{Json::objectValue};
};

/// Each weapon's file in `profileFolder` that cannot be read as a recoil file is replaced by its
/// factory copy from `factoryFolder`, byte for byte. Returns the weapons restored; a weapon whose
/// factory copy cannot be read keeps its file as it was.
std::vector<int> RestoreUnreadableRecoilFiles(const std::filesystem::path& profileFolder,
                                              const std::filesystem::path& factoryFolder);

/// How an import of a recoil file ended.
enum class RecoilImport {
    kImported,
    kUnreadable, ///< the source cannot be read or is no recoil file; the target was left as it was
    kNotWritten, ///< the target could not be replaced; it was left as it was
};

/// Copies `source` over `target` byte for byte, only when it reads as a recoil file (a JSON object),
/// so that a wrong file never takes the place of a weapon's data.
RecoilImport ImportRecoilFile(const std::filesystem::path& source, const std::filesystem::path& target);

} // namespace t47
