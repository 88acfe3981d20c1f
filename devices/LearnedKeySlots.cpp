/*
 * Keeps and applies the learned mapping from key to device slot. Load reads the JSON side file and
 * keeps only entries that fit its key count; Save writes the map back. ResolveKeySlots merges
 * learned slots with a search of the device table for factory codes, and UpdateLearned tells the
 * caller whether the result differs and must be saved. Load and ResolveKeySlots both let a slot
 * belong to one key at most.
 */
#include "devices/LearnedKeySlots.h"

#include "profiles/JsonFileIO.h"
#include "profiles/JsonValues.h"

#include <set>

namespace t47 {
namespace {

constexpr char kFileName[] = "KeySlots.config";
constexpr char kKeyCount[] = "KeyCount";
constexpr char kSlots[] = "KeySlots";
constexpr char kKey[] = "Key";
constexpr char kSlot[] = "Slot";
constexpr size_t kBytesPerSlot = 3;

// A slot is three bytes: type, high, low. A slot whose bytes run past the table end never matches;
// for example, slot 5 of a 16-byte table would need bytes 15 to 17.
bool Holds(std::span<const uint8_t> table, int slot, const KeyCode& code)
{
    const size_t at = static_cast<size_t>(slot) * kBytesPerSlot;
    return at + kBytesPerSlot <= table.size() && KeyCode{table[at], table[at + 1], table[at + 2]} == code;
}

} // namespace

std::filesystem::path LearnedKeySlots::PathIn(const std::filesystem::path& deviceFolder)
{
    return deviceFolder / kFileName;
}

LearnedKeySlots LearnedKeySlots::Load(const std::filesystem::path& file)
{
    const Json::Value document = readjsonFile(file);
    LearnedKeySlots learned;
    const Json::Value& count = JsonMember(document, kKeyCount);
    const Json::Value& slots = JsonMember(document, kSlots);
    // A missing or non-positive count, or no slot array, yields an empty record with key count 0.
    if (!count.isInt() || count.asInt() <= 0 || !slots.isArray())
        return learned;
    learned.keyCount = count.asInt();
    std::set<int> claimed;
    for (const Json::Value& entry : slots) {
        const Json::Value& key = JsonMember(entry, kKey);
        const Json::Value& slot = JsonMember(entry, kSlot);
        // Entries are taken in file order, so for a repeated key or slot the first entry wins. The
        // slot insert comes last in the condition, so only an entry that passed every other test
        // claims its slot.
        if (!key.isInt() || !slot.isInt() || key.asInt() < 0 || slot.asInt() < 0 ||
            slot.asInt() >= learned.keyCount || learned.keySlots.contains(key.asInt()) ||
            !claimed.insert(slot.asInt()).second)
            continue;
        learned.keySlots[key.asInt()] = slot.asInt();
    }
    return learned;
}

bool LearnedKeySlots::Save(const std::filesystem::path& file) const
{
    Json::Value document(Json::objectValue);
    document[kKeyCount] = keyCount;
    Json::Value& list = document[kSlots] = Json::Value(Json::arrayValue);
    for (const auto& [key, slot] : keySlots) {
        Json::Value entry(Json::objectValue);
        entry[kKey] = key;
        entry[kSlot] = slot;
        list.append(entry);
    }
    return writejsonFile(file, document);
}

std::map<int, int> ResolveKeySlots(const LearnedKeySlots& learned, std::span<const KeyCode> factory,
                                   std::span<const uint8_t> table, int keyCount)
{
    std::map<int, int> slots;
    std::set<int> claimed;
    const int keys = static_cast<int>(factory.size());
    // Learned slots count only for a table of the same key count; otherwise every key is searched
    // afresh. They are placed before any search, so a remapped slot that now holds another key's
    // factory code stays with its learned key.
    if (learned.keyCount == keyCount) {
        for (const auto& [key, slot] : learned.keySlots) {
            if (key < keys && slot >= 0 && slot < keyCount && claimed.insert(slot).second)
                slots[key] = slot;
        }
    }
    // Keys not yet placed take the lowest unclaimed slot holding their code, in key order. If two
    // keys share a code found at slots 2 and 7, the lower key gets 2. A key with no match stays
    // out of the map.
    for (int key = 0; key < keys; ++key) {
        if (slots.contains(key))
            continue;
        for (int slot = 0; slot < keyCount; ++slot) {
            if (!claimed.contains(slot) && Holds(table, slot, factory[static_cast<size_t>(key)])) {
                slots[key] = slot;
                claimed.insert(slot);
                break;
            }
        }
    }
    return slots;
}

bool UpdateLearned(LearnedKeySlots& learned, const std::map<int, int>& resolved, int keyCount)
{
    if (learned.keyCount == keyCount && learned.keySlots == resolved)
        return false;
    learned.keyCount = keyCount;
    learned.keySlots = resolved;
    return true;
}

} // namespace t47
