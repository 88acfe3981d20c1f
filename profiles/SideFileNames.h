#pragma once
// Names of the files the program keeps beside the profiles, and of the shipped data files.

#include <string_view>

namespace t47::files {

inline constexpr std::string_view kProfileList = "ProfileList.ini";
inline constexpr std::string_view kProfileExtension = ".Json";
inline constexpr std::string_view kMacroList = "macro.config";
inline constexpr std::string_view kPadMacroList = "zelta_macro.config";
inline constexpr std::string_view kMacroExtension = ".mac";
inline constexpr std::string_view kLightName = "zelta_light";
inline constexpr std::string_view kLightLibraryExtension = ".config";
inline constexpr std::string_view kLightEffectExtension = ".light";
inline constexpr std::string_view kRecoilPrefix = "ShootData_";
inline constexpr std::string_view kRecoilExtension = ".Shoot";
inline constexpr std::string_view kDefaultLight = "default_light.json";
inline constexpr std::string_view kLanguageList = "Language.config";
inline constexpr std::string_view kUpdateTime = "updatetime.config";
/// Which applications bring which profile of the device (our own side file).
inline constexpr std::string_view kProfileLinks = "ProfileLinks.config";

} // namespace t47::files
