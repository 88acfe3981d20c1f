#pragma once
// The update server's answer for one catalogue row and what the list makes of it. The parser is
// kept on its own so that any byte string can be fed to it: it never throws and never reads past
// the text it is given.

#include "update/UpdateCatalogue.h"

#include <optional>
#include <string>
#include <string_view>

namespace t47 {

/// The members of an answer the list uses.
struct UpdateAnswer
{
    std::string path;        ///< "path": where the update can be fetched
    std::string name;        ///< "name"
    std::string versionName; ///< "version_name": the program's version as people read it
    std::string version;     ///< "version": the available version, in the row's number base
    int deviceId = 0;        ///< "device_id"
};

/// Row status values: 1 an update is available, 7 nothing newer.
inline constexpr int kUpdateStatusNeeded = 1;
inline constexpr int kUpdateStatusCurrent = 7;

/// How a row's check ended.
enum class UpdateCheckOutcome {
    Answered, ///< the server answered with a usable answer
    NoServer, ///< no request could be sent (unreachable, refused, certificate not trusted)
    NoAnswer, ///< sent, but the answer was missing, cut off, an HTTP error or not understood
    NotAsked, ///< the installed version is unknown: no answer could be compared with it
};

/// One row's result.
struct UpdateInfo
{
    int status = kUpdateStatusCurrent;
    int deviceId = 0;
    std::string name;
    std::string installedLabel;
    std::string versionName;
    std::string availableLabel;
    std::string downloadPath;
    UpdateCheckOutcome outcome = UpdateCheckOutcome::NoAnswer;
};

/// The answer in `body` (bytes up to the first zero byte): nullopt unless it is a JSON object
/// whose "version" is a string or a non-negative integer.
std::optional<UpdateAnswer> ParseUpdateAnswer(std::string_view body);

/// The available version of `answer` for `row`: hexadecimal digits for firmware, decimal digits
/// (dots ignored) for the program; nullopt when it is not such a number.
std::optional<uint32_t> AvailableVersion(const UpdateCatalogueRow& row, const UpdateAnswer& answer);

/// What the list shows before the server answers (and keeps when it does not): the row's name
/// and installed version, nothing available, status 7.
UpdateInfo FirstPassInfo(const UpdateCatalogueRow& row);

/// The row's result from an answer: labels, status 1 when the available version is above the
/// installed one, else 7. nullopt when the answer's version is not a number.
std::optional<UpdateInfo> EvaluateAnswer(const UpdateCatalogueRow& row, const UpdateAnswer& answer);

} // namespace t47
