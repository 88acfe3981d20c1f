#pragma once
// Which device the user last had in front: the window opens on its page again at the next start
// instead of on whichever device happened to arrive last. Kept beside the language choice.

namespace t47 {

inline constexpr char kFrontDeviceSettingKey[] = "FRONT_DEVICE_TAB";
inline constexpr int kNoFrontDevice = -1;

/// The device-tab row the user last chose, or kNoFrontDevice on a first start.
int SavedFrontDeviceRow();
/// Remembers the row the user chose; false when it could not be written.
bool SaveFrontDeviceRow(int tabRow);

/// Whether a device arriving on `arrivingRow` takes the window's front: when it is the device the
/// user last had in front, when no other device is in front, and on a first start when it comes
/// before the one in front (the first tab then opens, whatever the order of arrival).
bool ArrivalTakesFront(int arrivingRow, int frontRow, int savedRow);

} // namespace t47
