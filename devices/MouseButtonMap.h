#pragma once
// The mouse's ten buttons as the device key table holds them. The firmware keeps its buttons in
// its own slot order, so each button is recognised by its factory assignment; ButtonMap gives the
// key slot of each button number. The key table the mouse sends and the list of macros it uses
// are built here from the profile's key list, in one pass, so that the macro positions written
// into the key table always match the order of the macro image.

#include "devices/LearnedKeySlots.h"
#include "profiles/ProfileRecords.h"

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string_view>
#include <vector>

namespace t47 {

namespace mousekeys {
constexpr int kButtonCount = 10;
constexpr uint8_t kNotFound = 0xAA; ///< map entry of a button missing from the key table
constexpr size_t kKeyTableSize = 512;
constexpr size_t kAssignmentSize = 3;
constexpr uint8_t kMacroType = 0x70;
constexpr uint8_t kMacroRepeatType = 0x71;
} // namespace mousekeys

/// Names of buttons 0 to 9 in the key-function catalogue, in button order.
inline constexpr std::array<std::string_view, mousekeys::kButtonCount> kMouseButtonNames = {
    "mouse_key_left",  "mouse_key_right",    "mouse_key_middle",  "mouse_key_forward",
    "mouse_key_back",  "mouse_key_DPI_add",  "mouse_key_DPI_sub", "mouse_key_DPI_loop",
    "keyboard_key_GM", "mouse_key_DPI_shift"};

/// Macro assignments carry the macro's position in the macro list in their high byte.
constexpr bool IsMacroAssignment(const KeyAssignment& assignment)
{
    return assignment.type == mousekeys::kMacroType || assignment.type == mousekeys::kMacroRepeatType;
}

class ButtonMap
{
  public:
    /// Every button unmapped.
    ButtonMap() { slots_.fill(mousekeys::kNotFound); }

    /// Each button keeps the slot `learned` gives it; the others find their factory assignment in
    /// the first `keyCount` slots of `keyTable` (the lowest slot no other button holds wins).
    /// Slots beyond the table are not searched.
    static ButtonMap Build(std::span<const uint8_t> keyTable, int keyCount, const LearnedKeySlots& learned = {});
    /// Button number → slot of every mapped button.
    std::map<int, int> Slots() const;

    /// The key slot of a button, or kNotFound (also for a button number outside 0–9).
    uint8_t SlotOf(int button) const;
    bool Found(int button) const { return SlotOf(button) != mousekeys::kNotFound; }

    bool operator==(const ButtonMap&) const = default;

  private:
    std::array<uint8_t, mousekeys::kButtonCount> slots_{};
};

/// What SendKeyTable writes and what SendMacros must send to match it.
struct MouseKeyTableImage
{
    std::array<uint8_t, mousekeys::kKeyTableSize> bytes{};
    /// Positions in the macro list of the macros the buttons use, in order of first use; the
    /// key table refers to them by their position in this list.
    std::vector<int> macros;
};

/// Starts from `deviceTable` (the key table as read from the device) and writes the current
/// assignment of every mapped button that has a key-list entry into its slot. A macro assignment
/// gets its position among the used macros; one on a macro at or beyond `macroCount` (deleted
/// since) is sent as the key's default assignment. Unmapped buttons keep the device's bytes.
MouseKeyTableImage BuildMouseKeyTable(std::span<const uint8_t, mousekeys::kKeyTableSize> deviceTable,
                                      const ButtonMap& buttons,
                                      const std::vector<KeyAssignmentEntry>& keyList, int macroCount);

} // namespace t47
