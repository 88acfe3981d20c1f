/*
 * Holds the fixed product catalogue and builds from its rows the text sent to the update server
 * and shown in the list. BuildUpdateRows fills a fresh copy of the catalogue from the connected
 * devices and the program's version, and keeps only the rows worth listing. AppKey and
 * UpdateRequestBody then form each request, and the label functions render versions: hexadecimal
 * for firmware, decimal for the program.
 */
#include "update/UpdateCatalogue.h"

#include <cstdio>

namespace t47 {
namespace {

constexpr std::string_view kBrand = "Zelta";

/// Receiver kinds stand for the device behind the receiver.
int CatalogueKindOf(int kindCode)
{
    // Other codes pass through unchanged; a code that matches no row's kind leaves that device
    // unlisted.
    switch (kindCode) {
    case 9:
        return kUpdateKindKeyboard;
    case 6:
        return kUpdateKindMouse;
    default:
        return kindCode;
    }
}

} // namespace

std::vector<UpdateCatalogueRow> UpdateCatalogue()
{
    // The codes and model names are how the update server knows our products. Two keyboard
    // models share the keyboard kind; the program's row comes last.
    return {
        {kUpdateKindKeyboard, 1, 0, std::string(kBrand), "T47KBD07", "MW7", "MW7", ""},
        {kUpdateKindKeyboard, 1, 0, std::string(kBrand), "T47KBD04", "MW4", "MW4", ""},
        {kUpdateKindMouse, 1, 0, std::string(kBrand), "T47MOUSE38", "Q38", "Q38", ""},
        {kUpdateKindMousePad, 1, 0, std::string(kBrand), "T47PAD08", "MP8", "MP8", ""},
        {kUpdateKindHeadset, 1, 0, std::string(kBrand), "T47HS65", "H65", "H65", ""},
        {kUpdateKindApp, 1, 0, std::string(kBrand), std::string(kAppFirmwareCode), "T47KEYBOARD",
         std::string(kAppRowName), "V0100"},
    };
}

std::vector<UpdateCatalogueRow> BuildUpdateRows(const std::vector<ConnectedFirmware>& devices, uint32_t appVersion)
{
    std::vector<UpdateCatalogueRow> catalogue = UpdateCatalogue();
    for (const ConnectedFirmware& device : devices) {
        const int kind = CatalogueKindOf(device.kindCode);
        for (UpdateCatalogueRow& row : catalogue) {
            // Each row takes one device. A second keyboard fills the next free keyboard row (MW4
            // after MW7); a third finds none and is dropped.
            if (!row.IsApp() && row.kind == kind && !row.connected) {
                row.version = device.version;
                row.connected = true;
                break;
            }
        }
    }
    // This relies on the catalogue keeping the program's row last.
    catalogue.back().version = appVersion;
    std::vector<UpdateCatalogueRow> rows;
    for (UpdateCatalogueRow& row : catalogue)
        if (row.IsApp() ? row.version != 0 : row.connected)
            rows.push_back(std::move(row));
    return rows;
}

bool VersionUnknown(const UpdateCatalogueRow& row)
{
    return !row.IsApp() && row.version == 0;
}

uint32_t AppVersionNumber(std::string_view displayVersion)
{
    std::string digits;
    for (char c : displayVersion) {
        if (c == '.')
            continue;
        // Any other character gives 0, so "2.3.2-beta" is no version.
        if (c < '0' || c > '9')
            return 0;
        digits += c;
    }
    // Nine digits always fit; anything longer is no version of ours.
    if (digits.empty() || digits.size() > 9)
        return 0;
    // The text is non-empty and all digits, so stoul gets nothing it cannot parse.
    return static_cast<uint32_t>(std::stoul(digits));
}

std::string AppKey(const UpdateCatalogueRow& row)
{
    if (row.version == 0)
        return "NULL";
    // A keyboard row with model MW7 and flag 1 gives the brand followed by "_1_T47KBD07_MW7_1".
    return row.brand + "_" + std::to_string(row.kind) + "_" + row.firmwareCode + "_" + row.keyModelName + "_" +
           std::to_string(row.keyFlag);
}

std::string UpdateRequestBody(const UpdateCatalogueRow& row)
{
    char version[16];
    // Sixteen bytes hold ten decimal or eight hexadecimal digits and the terminator. Because "%x"
    // does not pad, version 0x0105 is sent as "105" while its label reads "V0105".
    std::snprintf(version, sizeof version, row.IsApp() ? "%u" : "%x", row.version);
    std::string body = "app_key=" + AppKey(row) + "&version=" + version;
    body.push_back('\0');
    return body;
}

std::string UpdateRequestUrl(std::string_view serverAddress)
{
    std::string url(serverAddress);
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url + "/api/" + "updates";
}

std::string FirmwareVersionLabel(uint32_t version)
{
    char label[16];
    // "%04x" pads to at least four digits; a longer version prints in full.
    std::snprintf(label, sizeof label, "V%04x", version);
    return label;
}

std::string AppVersionLabel(uint32_t version)
{
    return "V" + std::to_string(version);
}

std::string InstalledVersionLabel(const UpdateCatalogueRow& row)
{
    if (VersionUnknown(row))
        return {}; // "V0000" would name a version the device does not have
    return row.IsApp() ? AppVersionLabel(row.version) : FirmwareVersionLabel(row.version);
}

std::string UpdateRowName(const UpdateCatalogueRow& row)
{
    return row.IsApp() ? std::string(kAppRowName) : row.displayName;
}

} // namespace t47
