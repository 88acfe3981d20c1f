#pragma once
// What the update server is asked about: one catalogue row per product (the firmware of each
// device kind and the program itself), the key that names it to the server, the request body and
// the version labels the list shows. Firmware versions are hexadecimal, the program's decimal.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace t47 {

/// Catalogue kinds: the program, else the device kind whose firmware the row is.
inline constexpr int kUpdateKindApp = 0;
inline constexpr int kUpdateKindKeyboard = 1;
inline constexpr int kUpdateKindMouse = 2;
inline constexpr int kUpdateKindMousePad = 3;
inline constexpr int kUpdateKindHeadset = 7;

/// The firmware code that marks the program's own row.
inline constexpr std::string_view kAppFirmwareCode = "ALL";
/// The name the program's row shows.
inline constexpr std::string_view kAppRowName = "AP";

struct UpdateCatalogueRow
{
    int kind = 0;
    int keyFlag = 1;
    uint32_t version = 0; ///< installed version; 0: nothing to ask about
    std::string brand;
    std::string firmwareCode;
    std::string keyModelName;
    std::string displayName;
    std::string versionText;
    /// A connected device stands behind this firmware row (its version may still be unknown).
    bool connected = false;

    bool IsApp() const { return firmwareCode == kAppFirmwareCode; }
};

/// The shipped catalogue, the program's row last.
std::vector<UpdateCatalogueRow> UpdateCatalogue();

/// A connected device: its kind code (receiver kinds 9 and 6 count as 1 and 2) and its firmware.
struct ConnectedFirmware
{
    int kindCode = 0;
    uint32_t version = 0;
};

/// The rows to ask about: each connected device fills the first free row of its kind, in the order
/// given (the device tabs' order); the program's row takes `appVersion`. Rows without a device
/// are dropped, and the program's row when its version is 0; a device whose version is unknown
/// (0) keeps its row, which is listed but not asked about.
std::vector<UpdateCatalogueRow> BuildUpdateRows(const std::vector<ConnectedFirmware>& devices, uint32_t appVersion);
/// A connected device's row whose installed version nobody knows: there is nothing to compare an
/// answer with.
bool VersionUnknown(const UpdateCatalogueRow& row);

/// The installed program version as a number: "2.3.2" → 232 (dots removed, read as decimal);
/// 0 when it is not a plain dotted number.
uint32_t AppVersionNumber(std::string_view displayVersion);

/// "brand_kind_firmware_model_flag", or "NULL" for a row without version.
std::string AppKey(const UpdateCatalogueRow& row);
/// "app_key=…&version=…" (hexadecimal for firmware, decimal for the program) followed by one zero
/// byte, which the body length counts.
std::string UpdateRequestBody(const UpdateCatalogueRow& row);
/// The path the request goes to under the server's address.
std::string UpdateRequestUrl(std::string_view serverAddress);

/// "V%04x" of a firmware version ("V0105").
std::string FirmwareVersionLabel(uint32_t version);
/// "V%d" of the program's version ("V232").
std::string AppVersionLabel(uint32_t version);
/// The installed label of a row: firmware or program form; empty when the version is unknown.
std::string InstalledVersionLabel(const UpdateCatalogueRow& row);
/// The name a row shows: "AP" for the program, else its display name.
std::string UpdateRowName(const UpdateCatalogueRow& row);

} // namespace t47
