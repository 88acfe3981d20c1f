/*
 * Resolves the program's folders: the user's data folders under the XDG data home, and the shipped
 * default data found through a chain of fallbacks. User folders pass through Created, which makes
 * them and, the first time a run sees each one, removes temporary files that AtomicFile writes
 * left behind. The default data folder tries the override set by SetDefaultDataFolder (under its
 * mutex), then an environment variable, then two folders near the executable, then the install
 * prefix. No function here reports failure: a folder that could not be created is still returned.
 */
#include "profiles/AppFolders.h"

#include "profiles/AtomicFile.h"

#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <set>
#include <unistd.h>

namespace t47 {

namespace {

constexpr std::string_view kDefaultDataName = "DefaultData";
constexpr std::string_view kProfileExtension = ".Json";

std::mutex overrideGuard;
std::filesystem::path dataOverride;

std::filesystem::path HomeFolder()
{
    // HOME wins when it is set and non-empty; else the home in the password entry; the temp folder
    // is the last resort.
    if (const char* home = std::getenv("HOME"); home && *home) {
        return home;
    }
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
        return entry->pw_dir;
    }
    return std::filesystem::temp_directory_path();
}

// A relative $XDG_DATA_HOME is invalid by the XDG rules and is ignored.
std::filesystem::path DataHome()
{
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && *dataHome) {
        std::filesystem::path path(dataHome);
        if (path.is_absolute()) {
            return path;
        }
    }
    return HomeFolder() / ".local" / "share";
}

// The first use of a folder in a run also clears the temporary files a crashed run left in it.
std::filesystem::path Created(std::filesystem::path folder)
{
    // The set is shared across threads and guarded by its mutex; creation errors are swallowed
    // through the error code so nothing throws.
    static std::mutex guard;
    static std::set<std::filesystem::path> seen;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::lock_guard lock(guard);
    // insert reports true only for a path not seen before, so each folder is scanned once per run;
    // paths compare by spelling, so two spellings of one folder are each scanned.
    if (seen.insert(folder).second) {
        RemoveStaleTempFiles(folder);
    }
    return folder;
}

std::filesystem::path ExecutableFolder()
{
    std::error_code error;
    // On failure the empty path is returned, and IsFolder rejects an empty path, so both
    // executable-relative candidates are then skipped.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : exe.parent_path();
}

bool IsFolder(const std::filesystem::path& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

} // namespace

std::filesystem::path UserDataFolder()
{
    return Created(DataHome() / kApplicationTitle);
}

std::filesystem::path DeviceFolder(std::string_view kindName)
{
    return Created(UserDataFolder() / kindName);
}

std::filesystem::path DefaultDataFolder()
{
    {
        // The lock is released before the environment and file system lookups below.
        std::lock_guard lock(overrideGuard);
        if (!dataOverride.empty()) {
            return dataOverride;
        }
    }
    if (const char* dataDir = std::getenv("T47_DATA_DIR"); dataDir && *dataDir) {
        return dataDir;
    }
    const auto exeFolder = ExecutableFolder();
    // For an executable at /opt/t/bin/app this tries /opt/t/bin/DefaultData, then
    // /opt/t/share/t47/DefaultData.
    if (const auto beside = exeFolder / kDefaultDataName; IsFolder(exeFolder) && IsFolder(beside)) {
        return beside;
    }
    const auto relativeInstall = exeFolder.parent_path() / "share" / "t47" / kDefaultDataName;
    if (IsFolder(exeFolder) && IsFolder(relativeInstall)) {
        return relativeInstall;
    }
    // Returned without checking that it exists.
    return std::filesystem::path(T47_INSTALL_PREFIX) / "share" / "t47" / kDefaultDataName;
}

void SetDefaultDataFolder(const std::filesystem::path& folder)
{
    std::lock_guard lock(overrideGuard);
    dataOverride = folder;
}

std::filesystem::path DefaultProfilePath(std::string_view kindName)
{
    return DefaultDataFolder() / (std::string(kindName) + std::string(kProfileExtension));
}

} // namespace t47
