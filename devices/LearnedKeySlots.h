#pragma once
// Where each key of the keyboard (by catalogue index) or button of the mouse (by number) lives in
// the device's key table. The firmware keeps its keys in its own slot order, so a key is found by
// its factory code in a table that still holds the factory codes. Once a key is remapped its slot
// holds another code (maybe another key's factory code, which would then claim the slot), so the
// slots found are kept in a side file of the device folder and used whenever the table is read
// again. Restoring the factory settings writes the factory codes back and learns afresh.

#include "devices/KeyboardFactoryKeys.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>

namespace t47 {

struct LearnedKeySlots
{
    int keyCount = 0;         ///< key count of the table the slots were learned from
    std::map<int, int> keySlots; ///< key → device key slot

    /// The side file in a device folder.
    static std::filesystem::path PathIn(const std::filesystem::path& deviceFolder);
    /// Reads the side file; empty when it is missing or unreadable. Entries outside the key count
    /// and second claims of one slot are dropped.
    static LearnedKeySlots Load(const std::filesystem::path& file);
    /// Writes the side file (replaced atomically). False when it could not be written.
    bool Save(const std::filesystem::path& file) const;

    bool operator==(const LearnedKeySlots&) const = default;
};

/// The slot of every key. A key learned from a table of this key count keeps its slot; every
/// other key takes the first slot (below `keyCount`) holding its factory code that no key has
/// claimed yet, in key order. One slot belongs to one key at most. `table` holds 3 bytes per slot.
std::map<int, int> ResolveKeySlots(const LearnedKeySlots& learned, std::span<const KeyCode> factory,
                                   std::span<const uint8_t> table, int keyCount);

/// The slots to keep after a table read: what was resolved, learned from a table of `keyCount`.
/// Returns true when that differs from what the file held (the caller then saves it).
bool UpdateLearned(LearnedKeySlots& learned, const std::map<int, int>& resolved, int keyCount);

} // namespace t47
