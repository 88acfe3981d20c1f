#pragma once
// What an emulated device keeps without power, in a file: the demo's devices remember their
// configuration from one run of the program to the next, as real devices keep theirs in flash.
// The file is text, one line per memory ("settings 00ff…"); it is replaced atomically whenever the
// device's kept memory changes. A file that cannot be read, or one whose memories do not fit the
// device (another version's), leaves the device in its factory state.

#include "sim/CommandFirmware.h"

#include <filesystem>
#include <optional>
#include <string>

namespace t47::sim {

/// The kept memories of `memory` as the file's text.
std::string KeptMemoryText(const FirmwareMemory& memory);
/// `factory` with the kept memories of `text` written over it; nullopt when the text is not such
/// a file or does not fit the device (every memory the size it has on the device, the macro
/// image empty or as large as the information block says).
std::optional<FirmwareMemory> WithKeptMemory(const FirmwareMemory& factory, const std::string& text);

/// Starts `firmware` from the memory kept in `file` (when there is a usable one) and keeps every
/// later change there. False when a file was there but could not be used (the device then starts
/// from the factory and the next change replaces the file).
bool KeepFirmwareMemoryIn(CommandFirmware& firmware, const std::filesystem::path& file);

/// Where the demo's devices keep their memories: "t47/demo" in the user's state folder
/// ($XDG_STATE_HOME, else ~/.local/state). Empty when neither is set.
std::filesystem::path DemoStateFolder();

} // namespace t47::sim
