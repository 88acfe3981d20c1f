#pragma once
// Reading and writing the program's JSON files, and the time-stamp names that identify profiles and
// macros. A missing, empty or malformed file reads as a null value, never as an error.

#include <json/value.h>

#include <filesystem>
#include <string>

namespace t47 {

/// Whole file parsed with comments collected; null when the file is missing, empty or not JSON.
Json::Value readjsonFile(const std::filesystem::path& path);

/// Text parsed as readjsonFile parses a file's content; null when it is empty or not JSON.
Json::Value ParseJsonText(const std::string& content);

/// Serialises with the styled writer (three-space indentation, members in key order) and replaces the
/// file atomically. Returns false, leaving any previous file untouched, when the write fails.
bool writejsonFile(const std::filesystem::path& path, const Json::Value& value);

/// The styled text writejsonFile puts into a file.
std::string StyledJsonText(const Json::Value& value);

/// Local time as "year_MM_DD_hh_mm_ss_mmm". Every call in the process gives a new name, even within one
/// millisecond: a repeated or earlier time is moved on to one millisecond after the last name given.
std::string MakeTimestampName();

} // namespace t47
