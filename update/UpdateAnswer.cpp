/*
 * Turns the update server's reply into an UpdateAnswer and then into one row's UpdateInfo.
 * ParseUpdateAnswer cuts the body at its first zero byte, parses it as JSON with a nesting limit
 * and keeps only the members the list uses. AvailableVersion reads the answer's version text as a
 * number in the row's base, and EvaluateAnswer compares it with the installed version to choose
 * status 1 or 7. FirstPassInfo gives the values a row shows before an answer arrives, and keeps
 * when none is usable.
 */
#include "update/UpdateAnswer.h"

#include "profiles/JsonValues.h"

#include <json/reader.h>

#include <limits>
#include <memory>

namespace t47 {
namespace {

std::optional<Json::Value> ParseJson(std::string_view text)
{
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    // A hostile answer nests deeply; a shallow limit keeps the parser's recursion small.
    builder["stackLimit"] = 64;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors))
            return std::nullopt;
    } catch (const std::exception&) {
        // jsoncpp throws when its nesting limit is hit.
        return std::nullopt;
    }
    return root;
}

// Reads `text` as an unsigned number in base 10 or 16. It fails on any other character, on no
// digits at all, or as soon as the running value passes the 32-bit range. Checking after every
// digit keeps the 64-bit accumulator itself from overflowing. With skipDots, dots are passed over,
// so "2.3.2" in base 10 gives 232.
std::optional<uint32_t> ParseDigits(std::string_view text, int base, bool skipDots)
{
    uint64_t value = 0;
    int digits = 0;
    for (char c : text) {
        if (skipDots && c == '.')
            continue;
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        if (value > std::numeric_limits<uint32_t>::max())
            return std::nullopt;
        ++digits;
    }
    // An empty text, or one made only of dots, is no number.
    if (digits == 0)
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

} // namespace

std::optional<UpdateAnswer> ParseUpdateAnswer(std::string_view body)
{
    // Only the bytes before a zero byte are parsed, so zeros trailing the JSON do not make it
    // fail.
    if (const size_t zero = body.find('\0'); zero != std::string_view::npos)
        body = body.substr(0, zero);
    const std::optional<Json::Value> root = ParseJson(body);
    if (!root || !root->isObject())
        return std::nullopt;
    const Json::Value& version = JsonMember(*root, "version");
    UpdateAnswer answer;
    if (version.isString())
        answer.version = version.asString();
    else if (version.isIntegral() && !version.isBool() && version.asLargestInt() >= 0)
        answer.version = std::to_string(version.asLargestUInt());
    else
        return std::nullopt;
    answer.path = JsonText(JsonMember(*root, "path"));
    answer.name = JsonText(JsonMember(*root, "name"));
    answer.versionName = JsonText(JsonMember(*root, "version_name"));
    const std::int64_t deviceId = JsonInteger(JsonMember(*root, "device_id"));
    // A device_id outside the int range becomes 0 rather than being cut down.
    answer.deviceId = deviceId < std::numeric_limits<int>::min() || deviceId > std::numeric_limits<int>::max()
                          ? 0
                          : static_cast<int>(deviceId);
    return answer;
}

std::optional<uint32_t> AvailableVersion(const UpdateCatalogueRow& row, const UpdateAnswer& answer)
{
    // Program rows read "2.3.3" as 233; firmware rows read "0106" as 0x106, and "1.06" fails
    // because dots are not skipped there.
    return row.IsApp() ? ParseDigits(answer.version, 10, true) : ParseDigits(answer.version, 16, false);
}

UpdateInfo FirstPassInfo(const UpdateCatalogueRow& row)
{
    UpdateInfo info;
    // Status 7 means a row without a usable answer never shows as needing an update; outcome keeps
    // its NoAnswer default.
    info.status = kUpdateStatusCurrent;
    info.name = UpdateRowName(row);
    info.installedLabel = InstalledVersionLabel(row);
    return info;
}

std::optional<UpdateInfo> EvaluateAnswer(const UpdateCatalogueRow& row, const UpdateAnswer& answer)
{
    const std::optional<uint32_t> available = AvailableVersion(row, answer);
    if (!available)
        return std::nullopt;
    UpdateInfo info;
    info.outcome = UpdateCheckOutcome::Answered;
    info.name = UpdateRowName(row);
    info.deviceId = answer.deviceId;
    info.versionName = answer.versionName;
    info.downloadPath = answer.path;
    info.installedLabel = InstalledVersionLabel(row);
    // The label shows the server's text as sent: firmware "0106" becomes "V0106".
    info.availableLabel = "V" + answer.version;
    // People read the program's version by its name; without one the number stands.
    if (row.IsApp() && !answer.versionName.empty())
        info.availableLabel = answer.versionName;
    // Only a strictly higher version needs an update; an equal or older one counts as current.
    info.status = row.version < *available ? kUpdateStatusNeeded : kUpdateStatusCurrent;
    return info;
}

} // namespace t47
