/*
 * Replaces files whole: the bytes go to a hidden temporary file beside the target, are written in
 * chunks and synced, then renamed over the target, and the folder is synced. Temporary names look
 * like ".<name>.tmp-XXXXXX". Writes in progress register their temporary names under
 * inFlightGuard, so RemoveStaleTempFiles, which scans under the same lock, only deletes leftovers
 * of writes no longer running. A test hook can refuse a write partway through, as if the disk were
 * full.
 */
#include "profiles/AtomicFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace t47 {

namespace {

std::mutex hookGuard;
AtomicWriteHook writeHook;

constexpr std::string_view kTempMarker = ".tmp-";
constexpr std::size_t kTempRandomLength = 6; // the XXXXXX that mkstemp fills in

// Temporary files of writes running now in this process, by file name (the random part keeps them apart
// across folders): a clean-up at the same moment leaves them.
std::mutex inFlightGuard;
// A multiset, and erase(find) removes one registration, so a name registered twice stays listed
// until both writes end.
std::multiset<std::string> inFlight;

// Registers a temporary file for its lifetime; the caller holds inFlightGuard while constructing.
class InFlightTemp
{
  public:
    explicit InFlightTemp(std::string path) : path_(std::move(path)), name_(std::filesystem::path(path_).filename())
    {
        inFlight.insert(name_);
    }
    ~InFlightTemp()
    {
        // The destructor takes inFlightGuard itself, so a temp must never be destroyed while that
        // non-recursive lock is held.
        std::lock_guard lock(inFlightGuard);
        inFlight.erase(inFlight.find(name_));
    }
    InFlightTemp(const InFlightTemp&) = delete;
    InFlightTemp& operator=(const InFlightTemp&) = delete;
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    std::string name_;
};

// Creates the file and registers it in one step, so a clean-up never sees it unregistered.
int CreateTempFile(const std::string& pattern, std::optional<InFlightTemp>& temp)
{
    // mkstemp replaces the X characters in place, so it needs a writable, null-terminated copy of
    // the pattern.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    std::lock_guard lock(inFlightGuard);
    const int fd = ::mkstemp(name.data());
    if (fd >= 0) {
        temp.emplace(std::string(name.data()));
    }
    return fd;
}

bool HookAllows(const std::filesystem::path& target, std::size_t bytesWritten)
{
    std::lock_guard lock(hookGuard);
    // With no hook set every write is allowed.
    return !writeHook || writeHook(target, bytesWritten);
}

std::filesystem::path FolderOf(const std::filesystem::path& path)
{
    const auto folder = path.parent_path();
    // A bare name such as "a.Json" has an empty parent, so the temporary file and the folder sync
    // use the current folder.
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// New files get the usual permissions of user documents; a replaced file keeps its own.
mode_t ModeFor(const std::filesystem::path& path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        // The 07777 mask keeps the permission, setuid and sticky bits and drops the file type.
        return info.st_mode & 07777;
    }
    // Applied with fchmod, which the umask does not affect, so new files end up exactly 0644.
    return 0644;
}

bool WriteAll(int fd, const std::filesystem::path& target, std::string_view bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        // The hook is asked before each chunk with the count written so far; a refusal sets ENOSPC
        // like a full disk.
        if (!HookAllows(target, written)) {
            errno = ENOSPC;
            return false;
        }
        const std::size_t chunk = std::min(kAtomicWriteChunk, bytes.size() - written);
        const ssize_t result = ::write(fd, bytes.data() + written, chunk);
        if (result < 0) {
            // An interrupted write retries the same chunk; a short write advances only by what was
            // written.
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
    // A path ending in a separator has no file name to replace.
    if (path.filename().empty()) {
        return false;
    }
    const auto folder = FolderOf(path);
    const std::string pattern =
        (folder / ("." + path.filename().string() + std::string(kTempMarker) + "XXXXXX")).string();
    std::optional<InFlightTemp> temp;
    const int fd = CreateTempFile(pattern, temp);
    if (fd < 0) {
        return false;
    }
    const std::string& tempPath = temp->Path();
    // Each step runs only if the previous one succeeded; close is attempted either way.
    const bool ok = ::fchmod(fd, ModeFor(path)) == 0 && WriteAll(fd, path, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    // On any failure the temporary file is unlinked and the target is left as it was.
    if (!ok || !closed || ::rename(tempPath.c_str(), path.c_str()) != 0) {
        ::unlink(tempPath.c_str());
        return false;
    }
    // A failing folder sync is ignored; the write still counts as done.
    SyncFolder(folder);
    return true;
}

bool IsAtomicTempFileName(std::string_view fileName)
{
    // marker < 2 requires the leading dot plus at least one name character, so ".tmp-abcdef" is
    // rejected and ".p.Json.tmp-a1B2c3" accepted.
    const std::size_t marker = fileName.rfind(kTempMarker);
    if (fileName.size() < 2 || fileName.front() != '.' || marker == std::string_view::npos || marker < 2 ||
        fileName.size() - marker - kTempMarker.size() != kTempRandomLength) {
        return false;
    }
    const std::string_view random = fileName.substr(marker + kTempMarker.size());
    return std::all_of(random.begin(), random.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

int RemoveStaleTempFiles(const std::filesystem::path& folder)
{
    int removed = 0;
    // The lock is held for the whole scan, so no write can create and register a temporary file
    // between the in-flight check and the removal.
    std::lock_guard lock(inFlightGuard);
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code typeError;
        const std::string name = entry->path().filename().string();
        // A type check that fails counts as not a regular file, so the entry is kept.
        if (!IsAtomicTempFileName(name) || !entry->is_regular_file(typeError) || inFlight.count(name) != 0) {
            continue;
        }
        std::error_code removeError;
        // Files that cannot be removed are skipped; only successful removals are counted.
        if (std::filesystem::remove(entry->path(), removeError)) {
            ++removed;
        }
    }
    return removed;
}

std::optional<std::string> ReadFileBytes(const std::filesystem::path& path)
{
    std::error_code error;
    // Directories and missing files give no bytes.
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            return std::nullopt;
        }
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Reading to the end sets eofbit, so only badbit marks a failed read.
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
    // A missing or unreadable source fails without touching the target.
    return bytes && WriteFileAtomically(target, *bytes);
}

void SetAtomicWriteHookForTesting(AtomicWriteHook hook)
{
    std::lock_guard lock(hookGuard);
    // An empty hook removes the test hook again.
    writeHook = std::move(hook);
}

} // namespace t47
