#pragma once
// Names that come from files (profile UUIDs, macro Guids) become file names in a device folder.
// A name that could leave the folder ("../x", "/etc/x", "a/b"), name nothing ("") or exceed what
// a file system takes is refused here, in one place, before any path is built from it.

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace t47 {

/// Longest stem accepted, in bytes: with the longest extension the program appends the file
/// name stays within the 255 bytes Linux file systems allow.
inline constexpr std::size_t kMaxFileStemBytes = 200;

/// True when `stem` names a file of its own in a folder: not empty, not "." or "..", at most
/// kMaxFileStemBytes, no path separator ('/' or '\'), no NUL and no other control character.
bool IsSafeFileStem(std::string_view stem);

/// `folder` / (`stem` + `extension`), or an empty path when the stem is not safe.
std::filesystem::path FileInFolder(const std::filesystem::path& folder, std::string_view stem,
                                   std::string_view extension);

} // namespace t47
