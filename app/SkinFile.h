#pragma once
// The skin choice file, UserDataFolder + "main.ini": section "SKINIMAGE" with "FLAGS" ("1" for a
// picture of the skin list, "0" after a reset) and "IMAGE" (the picture's name). Written only;
// the program does not read it back.

#include <QString>

#include <filesystem>

namespace t47 {

inline constexpr char kSkinFileName[] = "main.ini";
inline constexpr char kSkinSection[] = "SKINIMAGE";
inline constexpr char kDefaultBackground[] = "common/background.png";

/// Replaces `path` atomically with the two keys. False when it cannot be written (the old file
/// stays as it was).
bool WriteSkinChoice(const std::filesystem::path& path, bool pictureChosen, const QString& image);

/// UserDataFolder() / "main.ini".
std::filesystem::path SkinFilePath();

} // namespace t47
