// The device service's keys: what each key or button of the keyboard and the mouse does. A
// function is held to what the key panel could give (the key catalogue's tables, the kinds the
// device offers, the macros there are), and the mouse keeps its left button on at least one key,
// as the window insists. A change goes to the profile and to the device as the window sends it:
// the macro image first when the macros the keys play changed, then the key table.

#include "service/DeviceService.h"

#include "devices/CBrevantoKeyboardDevice.h"
#include "devices/CBrevantoMouseDevice.h"
#include "profiles/KeyCatalogue.h"
#include "profiles/AppFolders.h"
#include "profiles/MacroLibrary.h"

#include <algorithm>

namespace t47::service {
namespace {

std::vector<KeyAssignmentEntry> KeyListOf(CBrevantoUSBDevice& device)
{
    if (auto* keyboard = dynamic_cast<CBrevantoKeyboardDevice*>(&device))
        return keyboard->KeyList();
    if (auto* mouse = dynamic_cast<CBrevantoMouseDevice*>(&device))
        return mouse->GetKeyList();
    return {};
}

bool HasKeys(CBrevantoUSBDevice& device)
{
    return dynamic_cast<CBrevantoKeyboardDevice*>(&device) != nullptr ||
           dynamic_cast<CBrevantoMouseDevice*>(&device) != nullptr;
}

Result NoKeys()
{
    return Result::Fail(Outcome::NotSupported, "only the keyboard and the mouse have keys to set");
}

/// The keys a user can reach: those the device's picture has a button for (all of the table when
/// the device has no picture).
std::vector<int> ReachableKeys(CBrevantoUSBDevice& device, size_t tableSize)
{
    std::vector<int> keys;
    bool anyBound = false;
    for (size_t index = 0; index < tableSize; ++index)
        anyBound = anyBound || device.KeyButtonBound(static_cast<int>(index));
    for (size_t index = 0; index < tableSize; ++index)
        if (!anyBound || device.KeyButtonBound(static_cast<int>(index)))
            keys.push_back(static_cast<int>(index));
    return keys;
}

bool OneBit(uint8_t value, std::initializer_list<uint8_t> allowed)
{
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

/// The category of the key panel a function belongs to; -1 for one the panel cannot give.
int CategoryOf(KeyCode code, size_t macroCount)
{
    namespace type = assign::type;
    namespace category = assign::category;
    switch (code.type) {
    case type::kDisabled:
        return code.high == 0 && code.low == 0 ? category::kDefault : -1;
    case type::kMouseButton:
        return OneBit(code.high, {0x01, 0x02, 0x04, 0x08, 0x10}) && code.low == 0 ? category::kMouseButton : -1;
    case type::kDpi:
        return assign::FindRow(assign::kDpiRows, code) ? category::kDpi : -1;
    case type::kKeyboard:
        if (code.low == 0)
            return code.high != 0 ? category::kKeyboard : -1;
        return assign::FindUsageRow(code.low) ? category::kKeyboard : -1;
    case type::kConsumer:
        return assign::FindRow(assign::kMediaRows, code) || assign::FindKeyboardRow(code) ? category::kMedia : -1;
    case type::kSystem:
        return assign::FindRow(assign::kSystemRows, code) ? category::kSystem : -1;
    case type::kMacro:
    case type::kMacroRepeat:
        return code.high < macroCount ? category::kMacro : -1;
    case type::kRecoil:
        return code.high < assign::kRecoilProfileNames.size() ? category::kRecoil : -1;
    default:
        return -1;
    }
}

bool IsMouseLeft(const KeyAssignmentEntry& entry)
{
    return assign::CodeOf(entry.current) == assign::kMouseLeft;
}

} // namespace

Answer<std::vector<KeyState>> DeviceService::Keys(int id) const
{
    const Answer<const Entry*> entry = Connected(id);
    if (!entry.Ok())
        return {entry.result};
    CBrevantoUSBDevice& device = *entry.value->device;
    if (!HasKeys(device))
        return {NoKeys()};
    const std::vector<KeyAssignmentEntry> list = KeyListOf(device);
    std::vector<KeyState> keys;
    for (int index : ReachableKeys(device, list.size()))
        keys.push_back({index, assign::CodeOf(list[static_cast<size_t>(index)].current),
                        assign::CodeOf(list[static_cast<size_t>(index)].defaults)});
    return {Result::Done(), std::move(keys)};
}

Answer<std::vector<std::string>> DeviceService::MacroNames(int id) const
{
    const Answer<const Entry*> entry = Connected(id);
    if (!entry.Ok())
        return {entry.result};
    std::filesystem::path folder;
    if (dynamic_cast<CBrevantoKeyboardDevice*>(entry.value->device) != nullptr)
        folder = DeviceFolder(entry.value->device->KindName());
    else if (auto* mouse = dynamic_cast<CBrevantoMouseDevice*>(entry.value->device))
        folder = mouse->ProfileFolder();
    else
        return {Result::Fail(Outcome::NotSupported, "only the keyboard and the mouse play macros")};
    // The macro library the device's key panel lists.
    const std::vector<MacroInfo> macros = MacroLibrary::Load(MacroLibrary::PathIn(folder)).Macros();
    std::vector<std::string> names;
    for (const MacroInfo& macro : macros)
        names.push_back(macro.name);
    return {Result::Done(), std::move(names)};
}

Result DeviceService::SetKey(int id, int index, KeyCode code, int origin)
{
    const Answer<Entry*> entry = Connected(id);
    if (!entry.Ok())
        return entry.result;
    CBrevantoUSBDevice& device = *entry.value->device;
    if (!HasKeys(device))
        return NoKeys();
    std::vector<KeyAssignmentEntry> keys = KeyListOf(device);
    const std::vector<int> reachable = ReachableKeys(device, keys.size());
    if (std::find(reachable.begin(), reachable.end(), index) == reachable.end())
        return Result::Fail(Outcome::BadInput, "the device has no key number " + std::to_string(index));
    KeyAssignmentEntry& key = keys[static_cast<size_t>(index)];

    // The key's own factory function is always allowed back, whatever kind it is.
    if (!(code == assign::CodeOf(key.defaults))) {
        const Answer<std::vector<std::string>> macros = MacroNames(id);
        const int category = CategoryOf(code, macros.Ok() ? macros.value.size() : 0);
        if (category < 0)
            return Result::Fail(Outcome::BadInput, code.type == assign::type::kMacro ? "no such macro"
                                                                                     : "that function cannot be given to a key");
        const int kind = dynamic_cast<CBrevantoKeyboardDevice*>(&device) != nullptr ? 1 : 2;
        if (!assign::CategoryOffered(kind, category))
            return Result::Fail(Outcome::NotSupported, "the keyboard has no DPI or recoil functions");
    }
    if (IsMouseLeft(key) && !(code == assign::kMouseLeft) && dynamic_cast<CBrevantoMouseDevice*>(&device) != nullptr &&
        std::count_if(keys.begin(), keys.end(), IsMouseLeft) == 1)
        return Result::Fail(Outcome::BadInput, "the left mouse button must stay on at least one key");
    if (assign::CodeOf(key.current) == code)
        return Result::Done();
    key.current = assign::WithCode(static_cast<uint16_t>(index), code);

    std::vector<WritePart> parts;
    if (auto* keyboard = dynamic_cast<CBrevantoKeyboardDevice*>(&device)) {
        const std::vector<int> before = keyboard->CollectUsedMacroNumbers();
        keyboard->SetKeyList(keys);
        if (keyboard->CollectUsedMacroNumbers() != before)
            parts.push_back({0, "macros", keyboard->PrepareMacroWrite(), 0, origin});
    } else {
        auto& mouse = static_cast<CBrevantoMouseDevice&>(device);
        const std::vector<int> before = mouse.CollectUsedMacroIndices();
        mouse.SetKeyList(keys);
        if (mouse.CollectUsedMacroIndices() != before)
            parts.push_back({0, "macros", mouse.PrepareMacroWrite(), 0, origin});
    }
    parts.push_back({0, "keys", device.PrepareKeyTableWrite(), kResultSuccess, origin});
    device.SaveProfile();
    Queue(id, std::move(parts));
    device.RefreshPanel();
    SettingChanged(id, "keys", origin);
    return Result::Done();
}

Result DeviceService::DefaultKey(int id, int index, int origin)
{
    const Answer<std::vector<KeyState>> keys = Keys(id);
    if (!keys.Ok())
        return keys.result;
    for (const KeyState& key : keys.value)
        if (key.index == index)
            return SetKey(id, index, key.defaults, origin);
    return Result::Fail(Outcome::BadInput, "the device has no key number " + std::to_string(index));
}

} // namespace t47::service
