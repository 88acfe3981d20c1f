#pragma once
// The date of the last update check ("updatetime.config" in the user data folder):
// {"updatelasttime": {"value": "year-month-day"}} without leading zeros.

#include <filesystem>
#include <optional>
#include <string>

namespace t47 {

/// "%d-%d-%d" of year, month and day.
std::string FormatUpdateDate(int year, int month, int day);
/// Today's local date in that form.
std::string TodayUpdateDate();

std::filesystem::path UpdateTimePathIn(const std::filesystem::path& userDataFolder);
/// The stored date; nullopt when the file or the member is missing.
std::optional<std::string> ReadLastUpdateDate(const std::filesystem::path& path);
/// Writes a new document holding only this date.
bool WriteLastUpdateDate(const std::filesystem::path& path, const std::string& date);

} // namespace t47
