#pragma once
// Which applications bring which profile of a device: the side file "ProfileLinks.config" of the
// device folder. A profile may have several applications; an application belongs to one profile
// of a device. The profile list's own link fields are left as they are: the list file keeps its
// fixed form, and a side file of ours is what another copy of the list never rewrites.
//
// An application is named by its window class (either part of WM_CLASS, any letter case: games
// that run through a Windows compatibility layer share one program file but keep their own class)
// or by the path of its program file.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace t47 {

struct LinkedApplication
{
    enum class By { WindowClass, Executable };
    By by = By::WindowClass;
    std::string value;

    bool operator==(const LinkedApplication&) const = default;
    /// What people read for it: the class, or the program file's name.
    std::string Label() const;
};

/// What is known of the application in front.
struct ApplicationIdentity
{
    std::string instance;    ///< WM_CLASS, first part
    std::string windowClass; ///< WM_CLASS, second part
    std::string executable;  ///< the program file; empty when unknown
};

bool Matches(const LinkedApplication& link, const ApplicationIdentity& application);

class ProfileLinks
{
  public:
    explicit ProfileLinks(std::filesystem::path deviceFolder);

    /// Reads the side file. A missing or malformed file, or malformed entries, read as no links.
    void Load();

    /// The applications linked to the profile (none for an unknown UUID).
    std::vector<LinkedApplication> LinksOf(const std::string& profileUuid) const;
    /// The applications of the profile as one line for people ("firefox, game.exe"); empty for none.
    std::string LabelOf(const std::string& profileUuid) const;

    /// The first profile of `profiles` (the list's UUIDs in list order) with an application that
    /// matches; empty when none does.
    std::string ProfileFor(const ApplicationIdentity& application, const std::vector<std::string>& profiles) const;

    /// Links the application to the profile, taking it from any other profile of the device, and
    /// writes the file. Links of profiles not in `profiles` (deleted since) are dropped on the way.
    /// False, with the links as before, when the value is empty or the file cannot be written.
    bool Link(const std::string& profileUuid, const LinkedApplication& application,
              const std::vector<std::string>& profiles);
    /// Removes every application of the profile and writes the file; false when it cannot be
    /// written (the links stay as before).
    bool Unlink(const std::string& profileUuid, const std::vector<std::string>& profiles);

    std::filesystem::path FilePath() const;

  private:
    using LinkTable = std::map<std::string, std::vector<LinkedApplication>>;
    bool Write(const LinkTable& table) const;
    static LinkTable KeepProfiles(const LinkTable& table, const std::vector<std::string>& profiles);

    std::filesystem::path folder_;
    LinkTable links_;
};

} // namespace t47
