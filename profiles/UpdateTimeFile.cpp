/*
 * Reads and writes the date of the last update check as a small JSON document, and formats today's
 * local date for it. Year, month and day are joined by hyphens with no zero padding.
 */
#include "profiles/UpdateTimeFile.h"

#include "profiles/JsonFileIO.h"
#include "profiles/JsonValues.h"
#include "profiles/SideFileNames.h"

#include <ctime>

namespace t47 {

namespace {

constexpr const char* kUpdateLastTime = "updatelasttime";
constexpr const char* kValue = "value";

} // namespace

std::string FormatUpdateDate(int year, int month, int day)
{
    return std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day);
}

std::string TodayUpdateDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted; month index 2 becomes "3".
    return FormatUpdateDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::filesystem::path UpdateTimePathIn(const std::filesystem::path& userDataFolder)
{
    return userDataFolder / files::kUpdateTime;
}

std::optional<std::string> ReadLastUpdateDate(const std::filesystem::path& path)
{
    const Json::Value document = readjsonFile(path);
    const Json::Value& value = JsonMember(JsonMember(document, kUpdateLastTime), kValue);
    // Any value that is not a string, such as a number, counts as no date.
    if (!value.isString()) {
        return std::nullopt;
    }
    return value.asString();
}

bool WriteLastUpdateDate(const std::filesystem::path& path, const std::string& date)
{
    // The document is built fresh, so any other members the file held are dropped on writing.
    Json::Value document(Json::objectValue);
    document[kUpdateLastTime][kValue] = date;
    return writejsonFile(path, document);
}

} // namespace t47
