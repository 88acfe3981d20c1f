#pragma once
// Where the program keeps its files: the user's data folders under $XDG_DATA_HOME and the shipped
// "DefaultData" folder. The user folders are created on first use.

#include <filesystem>
#include <string>
#include <string_view>

namespace t47 {

/// Name of the user's data folder and of the application (also the window title).
inline constexpr std::string_view kApplicationTitle = "T-47 Mechanical keyboard";

/// $XDG_DATA_HOME (default ~/.local/share) / "T-47 Mechanical keyboard"; created when missing.
std::filesystem::path UserDataFolder();

/// UserDataFolder() / kind name ("keyboard", "mouse", "MousePad", "HD"); created when missing.
std::filesystem::path DeviceFolder(std::string_view kindName);

/// The shipped data: the override given to SetDefaultDataFolder, else $T47_DATA_DIR when set, else
/// "DefaultData" beside the running executable, else <install prefix>/share/t47/DefaultData.
std::filesystem::path DefaultDataFolder();

/// Points DefaultDataFolder at another folder (tests, tools); an empty path removes the override.
void SetDefaultDataFolder(const std::filesystem::path& folder);

/// DefaultDataFolder() / (kind name + ".Json"): the factory profile of a device kind.
std::filesystem::path DefaultProfilePath(std::string_view kindName);

} // namespace t47
