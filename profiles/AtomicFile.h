#pragma once
// Replacing files so that a crash, a full disk or a failed write never leaves a truncated file: the new
// content goes to a temporary file in the same folder, is flushed to the disk and renamed over the old one.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace t47 {

/// Writes the bytes to the path as one atomic replacement. False when anything fails; the previous file
/// (if any) is then left exactly as it was and no temporary file remains.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

/// The whole content of a regular file; nullopt when it cannot be read.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path);

/// Copies a file byte for byte over the target, atomically. False, with the target untouched, when the
/// source cannot be read or the target cannot be written.
bool CopyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target);

/// Removes the temporary files that writes in this folder leave when the process dies between
/// creating and renaming them (".<name>.tmp-XXXXXX", nothing else), except those of writes still running
/// in this process. Returns how many were removed.
int RemoveStaleTempFiles(const std::filesystem::path& folder);

/// True for a file name of the temporary-file pattern above.
bool IsAtomicTempFileName(std::string_view fileName);

/// Test seam: called before each chunk is written with the file being replaced and the number of bytes
/// already written; returning false makes that write fail as a full disk would. An empty function
/// removes the hook.
using AtomicWriteHook = std::function<bool(const std::filesystem::path& target, std::size_t bytesWritten)>;
void SetAtomicWriteHookForTesting(AtomicWriteHook hook);

/// Size of the chunks in which the content is written (the hook sees one call per chunk).
inline constexpr std::size_t kAtomicWriteChunk = 4096;

} // namespace t47
