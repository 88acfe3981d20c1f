#include "profiles/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace t47 {

namespace {

std::mutex hookGuard;
AtomicWriteHook writeHook;

bool HookAllows(const std::filesystem::path& target, std::size_t bytesWritten)
{
    std::lock_guard lock(hookGuard);
    return !writeHook || writeHook(target, bytesWritten);
}

std::filesystem::path FolderOf(const std::filesystem::path& path)
{
    const auto folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// New files get the usual permissions of user documents; a replaced file keeps its own.
mode_t ModeFor(const std::filesystem::path& path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        return info.st_mode & 07777;
    }
    return 0644;
}

bool WriteAll(int fd, const std::filesystem::path& target, std::string_view bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        if (!HookAllows(target, written)) {
            errno = ENOSPC;
            return false;
        }
        const std::size_t chunk = std::min(kAtomicWriteChunk, bytes.size() - written);
        const ssize_t result = ::write(fd, bytes.data() + written, chunk);
        if (result < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<std::size_t>(result);
    }
    return true;
}

// The rename itself is made durable by syncing the folder that holds both names.
void SyncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes)
{
    if (path.filename().empty()) {
        return false;
    }
    const auto folder = FolderOf(path);
    std::string pattern = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        return false;
    }
    const std::string tempPath(name.data());
    const bool ok = ::fchmod(fd, ModeFor(path)) == 0 && WriteAll(fd, path, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!ok || !closed || ::rename(tempPath.c_str(), path.c_str()) != 0) {
        ::unlink(tempPath.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}

std::optional<std::string> ReadFileBytes(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            return std::nullopt;
        }
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) {
            return std::nullopt;
        }
        return bytes;
    } catch (const std::exception&) {
        // The stream library reports a failing read (an I/O error) by throwing.
        return std::nullopt;
    }
}

bool CopyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target)
{
    const auto bytes = ReadFileBytes(source);
    return bytes && WriteFileAtomically(target, *bytes);
}

void SetAtomicWriteHookForTesting(AtomicWriteHook hook)
{
    std::lock_guard lock(hookGuard);
    writeHook = std::move(hook);
}

} // namespace t47
