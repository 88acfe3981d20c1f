/*
 * Reads JSON files as null on any failure, writes them as styled text through an atomic replace,
 * and makes unique local-time stamp names. readjsonFile feeds the file's bytes, or an empty string
 * when reading fails, to ParseJsonText, so a missing file and an empty one both parse to null.
 * MakeTimestampName shares a mutex and the last stamp given across all callers.
 */
#include "profiles/JsonFileIO.h"

#include "profiles/AtomicFile.h"

#include <json/reader.h>
#include <json/writer.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace t47 {

namespace {

std::string FormatLocalTime(std::chrono::system_clock::time_point when)
{
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(when.time_since_epoch());
    const std::time_t seconds = static_cast<std::time_t>(floor<std::chrono::seconds>(sinceEpoch).count());
    // Flooring keeps millis within 0..999; for example, 1500 ms gives second 1 and millis 500.
    const int millis = static_cast<int>(sinceEpoch.count() - static_cast<long long>(seconds) * 1000);
    std::tm local{};
    // The local-time conversion fills the caller's own std::tm, so concurrent calls do not share
    // one.
    localtime_r(&seconds, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%d_%02d_%02d_%02d_%02d_%02d_%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, millis);
    return text;
}

} // namespace

Json::Value readjsonFile(const std::filesystem::path& path)
{
    return ParseJsonText(ReadFileBytes(path).value_or(std::string()));
}

Json::Value ParseJsonText(const std::string& content)
{
    if (content.empty()) {
        return Json::Value();
    }
    Json::Value root;
    try {
        // The reader gives up on absurdly deep nesting by throwing; such a file is as unreadable as any
        // other.
        Json::Reader reader;
        // The third argument keeps the file's comments in the parsed values.
        if (!reader.parse(content, root, true)) {
            return Json::Value();
        }
    } catch (const std::exception&) {
        return Json::Value();
    }
    return root;
}

std::string StyledJsonText(const Json::Value& value)
{
    Json::StyledWriter writer;
    return writer.write(value);
}

bool writejsonFile(const std::filesystem::path& path, const Json::Value& value)
{
    return WriteFileAtomically(path, StyledJsonText(value));
}

std::string MakeTimestampName()
{
    using namespace std::chrono;
    static std::mutex guard;
    static milliseconds lastGiven{0};
    std::lock_guard lock(guard);
    auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch());
    // A clock that stands still or steps back is moved on; with lastGiven 1000 ms and now 1000 ms,
    // the stamp becomes 1001 ms.
    if (now <= lastGiven) {
        now = lastGiven + milliseconds(1);
    }
    lastGiven = now;
    return FormatLocalTime(system_clock::time_point(now));
}

} // namespace t47
