/*
 * Drives a USB keyboard: it keeps the profile, a lighting state record shared with the light
 * thread, mirrors of the keyboard's key table and key-light map, and the per-key custom colours.
 * Attach reads the tables first, then the profile, then the keyboard's own state, so the
 * keyboard's lighting wins over the profile's. Writes to the keyboard are built as DeviceWrite
 * objects: the data is taken from the profile when the write is prepared, and the transfer checks
 * the link only when it runs. A key table write is refused until the tables were read, and a
 * successful one updates the mirror through its finished callback. state_ is guarded by
 * stateMutex_ and customColours_ by customMutex_, because the light thread reads both.
 */
#include "devices/CBrevantoKeyboardDevice.h"

#include "devices/DeviceTabTimers.h"
#include "devices/KeyboardKeyMaps.h"
#include "devices/KeyboardKeyTable.h"
#include "devices/KeyboardLightMask.h"
#include "devices/LearnedKeySlots.h"
#include "profiles/AppFolders.h"
#include "profiles/DefaultLightTable.h"
#include "profiles/DeviceKinds.h"
#include "profiles/LightLibrary.h"
#include "profiles/MacroFile.h"
#include "profiles/SideFileNames.h"
#include "transport/DebugLog.h"
#include "transport/MacroImage.h"

#include <algorithm>
#include <limits>
#include <chrono>
#include <thread>

namespace t47 {
namespace {

// Byte of the device info that holds the key count. The key table block is that count times
// kBytesPerKeySlot; for example, 104 keys give 312 bytes.
constexpr size_t kDeviceInfoKeyCountByte = 5;
// Byte of the device info that holds the macro memory in units. Multiplied by
// macroimage::kMemoryUnit, it gives the capacity SendMacroImage may fill.
constexpr size_t kDeviceInfoMacroUnitsByte = 6;
constexpr size_t kBytesPerKeySlot = 3;
// Highest group SendKeyLightMask writes. Each group's mask sits at kKeyLightMaskSize times the
// group number.
constexpr int kMaxCustomGroup = 255;
// Written to the debug log each time a notification asks for a profile or lighting sync.
constexpr char kSyncRequestLog[] = "接收到自动添加设备的同步信息要求";

constexpr LightColor kLitKey{255, 255, 255, 255};
// Opaque black. Zones with no painted colour are padded with it, and it shows an off key.
constexpr LightColor kUnlitKey{0, 0, 0, 255};

/// How the keyboard shows a key of a custom group: its on/off mask takes the red byte, and a key
/// that is on lights white. The picture shows that, whatever colour the key was painted with.
LightColor ShownCustomKey(LightColor painted)
{
    // Only the red byte decides. A key painted {255,0,0} shows white, and one painted {0,200,0}
    // shows unlit.
    return painted.red != 0 ? kLitKey : kUnlitKey;
}

// Default for sleep_, which SendKeyLightMask calls to pause after a failed mask write.
void SleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

// The light thread is registered with the base before anything else. When the kind is not found,
// the kind name falls back to "keyboard", and that name gives the device folder and the default
// profile path.
CBrevantoKeyboardDevice::CBrevantoKeyboardDevice(HidBackend& backend)
    : CBrevantoUSBDevice(backend), sleep_(SleepMs)
{
    SetLightThread(&lightThread_);
    deviceKind_ = kKind;
    const auto kind = FindDeviceKind(kKind);
    SetKindName(std::string(kind ? kind->kindName : "keyboard"));
    SetLightName(std::string(files::kLightName));
    profile_.SetDefaultProfilePath(DefaultProfilePath(KindName()));
}

CBrevantoKeyboardDevice::~CBrevantoKeyboardDevice()
{
    // Both threads call back into this object: stop them while it is still whole.
    StopLightThread();
    // The base holds the pointer given in the constructor; it is cleared before lightThread_ is
    // destroyed.
    SetLightThread(nullptr);
    // Links are closed for both kind codes, the keyboard's and its receiver's.
    CloseNotificationLink(kKind);
    CloseNotificationLink(kReceiverKind);
}

void CBrevantoKeyboardDevice::StopWorkerThreads()
{
    // The light thread is stopped before the base's workers.
    StopLightThread();
    CBrevantoUSBDevice::StopWorkerThreads();
}

void CBrevantoKeyboardDevice::SetKeyboardPage(KeyboardPageView* page)
{
    // Both the typed page and the base's page view point at the same page. With a null page, every
    // page call in this class is skipped.
    keyboardPage_ = page;
    SetPageView(page);
}

// --- page ------------------------------------------------------------------------------------

void CBrevantoKeyboardDevice::InitPage()
{
    BindPageControls();
}

void CBrevantoKeyboardDevice::BindPageControls()
{
    // The panels are the page's own; the device only binds the picture's buttons.
    CBrevantoUSBDevice::InitPage();
}

void CBrevantoKeyboardDevice::ShowFunctionPage(int functionType)
{
    CBrevantoUSBDevice::ShowFunctionPage(functionType);
    if (keyboardPage_ == nullptr)
        return;
    // Function page 1 enables the lighting-locked key and page 2 disables it; other pages leave
    // its state alone.
    if (functionType == 1)
        keyboardPage_->EnableKeyButton(kLightingLockedKey, true);
    else if (functionType == 2)
        keyboardPage_->EnableKeyButton(kLightingLockedKey, false);
}

void CBrevantoKeyboardDevice::SelectKey(int keyIndex)
{
    CBrevantoUSBDevice::SelectKey(keyIndex);
    // An index outside the key list selects in the base but shows no assignment.
    if (keyboardPage_ && keyIndex >= 0 && static_cast<size_t>(keyIndex) < keyList_.size())
        keyboardPage_->ShowKeyAssignment(keyList_[static_cast<size_t>(keyIndex)]);
}

int CBrevantoKeyboardDevice::PaintPreview()
{
    // Paints only while the system drives the lighting and a page exists, and only zones whose
    // button is bound and visible. The result is always 0.
    if (!HostLighting() || PageView() == nullptr)
        return 0;
    for (int zone = 0; zone < LightZoneCount(); ++zone)
        if (LightButtonBound(zone) && PageView()->LightButtonVisible(zone))
            PageView()->PaintLightButton(zone, GetPreviewColour(zone));
    return 0;
}

void CBrevantoKeyboardDevice::RefreshPanel()
{
    // The name lists are reloaded from the files on each refresh, so macros and effects saved
    // since the last refresh appear.
    LoadNameLists();
    if (keyboardPage_ == nullptr)
        return;
    keyboardPage_->ShowNameLists(nameLists_);
    keyboardPage_->ShowKeyTips(keyList_);
    keyboardPage_->ShowLightSetting(CurrentLight());
    keyboardPage_->ShowAudioLight(PackAudioLight(audioLight_));
    keyboardPage_->ShowKeyboardOptions(KeyboardOptionsOf(settings_));
}

// --- files and profile -------------------------------------------------------------------------

std::filesystem::path CBrevantoKeyboardDevice::Folder() const
{
    return DeviceFolder(KindName());
}

std::vector<MacroInfo> CBrevantoKeyboardDevice::Macros() const
{
    // The macro library is loaded from its file on every call. Macro numbers are indices into this
    // list, in its order.
    return MacroLibrary::Load(MacroLibrary::PathIn(Folder())).Macros();
}

std::vector<int> CBrevantoKeyboardDevice::LightModeCodes() const
{
    // The effect codes of the default table for the current profile index, in table order. They
    // are passed to the settings block reader and builder together with the mode index.
    std::vector<int> codes;
    for (const LightEffectName& effect :
         DefaultLightTable::Load(DefaultLightTable::PathIn(DefaultDataFolder())).Effects(GetProfileIndex()))
        codes.push_back(effect.code);
    return codes;
}

// Sets the profile, light library and default profile paths only; nothing is loaded here.
void CBrevantoKeyboardDevice::LoadProfileFiles()
{
    const std::filesystem::path folder = Folder();
    // A profile name that is no safe file name has no file: the factory profile is used in memory
    // and nothing is written.
    const std::filesystem::path path = ProfileFileIn(folder);
    if (path.empty())
        profile_.ClearProfilePath();
    else
        profile_.SetProfilePath(path);
    profile_.SetLightLibraryPath(folder / (LightName() + std::string(files::kLightLibraryExtension)));
    profile_.SetDefaultProfilePath(DefaultProfilePath(KindName()));
}

void CBrevantoKeyboardDevice::LoadNameLists()
{
    KeyboardNameLists lists;
    for (const MacroInfo& macro : Macros())
        lists.macroNames.push_back(macro.name);
    const DefaultLightTable table = DefaultLightTable::Load(DefaultLightTable::PathIn(DefaultDataFolder()));
    lists.lightEffects = table.Effects(GetProfileIndex());
    lists.areaNames = table.AreaNames(GetProfileIndex());
    const auto libraryPath = Folder() / (LightName() + std::string(files::kLightLibraryExtension));
    for (const CustomLightName& effect : LightLibrary::Load(libraryPath).Effects(GetProfileIndex()))
        lists.customLightNames.push_back(effect.name);
    nameLists_ = std::move(lists);
}

// Order matters: the paths are set first, then the profile at that path is loaded, then the key
// list, lighting and system settings are read from it. The result is always 1.
int CBrevantoKeyboardDevice::ReloadProfile()
{
    LoadProfileFiles();
    profile_.LoadProfile(profile_.GetProfilePath());
    keyList_ = profile_.ReadKeyList();
    LoadLightState();
    settings_ = profile_.ReadKeyboardSystem();
    return 1;
}

void CBrevantoKeyboardDevice::ApplyProfile()
{
    // Loads the default profile into memory, takes its keys, lighting and settings, and saves them
    // through SaveProfile before the panel is refreshed.
    profile_.LoadProfile(profile_.GetDefaultProfilePath());
    keyList_ = profile_.ReadKeyList();
    LoadLightState();
    settings_ = profile_.ReadKeyboardSystem();
    SaveProfile();
    RefreshPanel();
}

void CBrevantoKeyboardDevice::SetProfileIndex(int index)
{
    CBrevantoUSBDevice::SetProfileIndex(index);
    // The profile's device index stays 0, whatever profile index is chosen.
    profile_.SetDeviceIndex(0);
}

void CBrevantoKeyboardDevice::SetLight(const LightSetting& setting)
{
    CBrevantoUSBDevice::SetLight(setting);
    profile_.WriteLightInfo(setting);
}

void CBrevantoKeyboardDevice::SetAudioLight(const AudioLightValues& values)
{
    // The base gets the packed words, while the preview and the profile get the unpacked values.
    CBrevantoUSBDevice::SetAudioLight(values);
    audioLight_ = UnpackAudioLight(values);
    preview_.SetAudioSetting(audioLight_);
    profile_.WriteAudioLightInfo(audioLight_);
}

void CBrevantoKeyboardDevice::SetKeyboardSettings(const KeyboardSettingsWords& words)
{
    // Writes the profile in memory only; callers save it.
    settings_ = UnpackKeyboardSettings(words);
    profile_.WriteKeyboardSystem(settings_);
}

// Works on a copy, so settings_ changes only through SetKeyboardSettings. Options that go to the
// keyboard return SendSettings' result for slot 0, and the others return 1.
int CBrevantoKeyboardDevice::ApplyKeyboardOption(KeyboardOption option, int value)
{
    KeyboardSystemSettings settings = settings_;
    SetKeyboardOption(settings, option, value);
    SetKeyboardSettings(PackKeyboardSettings(settings));
    SaveProfile();
    // The page shows what the profile now holds: one choice per option group, and the delay label.
    if (keyboardPage_)
        keyboardPage_->ShowKeyboardOptions(KeyboardOptionsOf(settings_));
    return OptionIsSent(option) ? SendSettings(0, 0) : 1;
}

void CBrevantoKeyboardDevice::ResetKeyRepeat()
{
    // The default profile is read into a separate object so the current profile stays loaded. Only
    // the repeat rate and delay are taken from it, and nothing is sent to the keyboard.
    CKeyboardProfiledata factory;
    factory.LoadProfile(profile_.GetDefaultProfilePath());
    const KeyboardSystemSettings defaults = factory.ReadKeyboardSystem();
    KeyboardSystemSettings settings = settings_;
    settings.repeatRate = defaults.repeatRate;
    settings.repeatDelay = defaults.repeatDelay;
    SetKeyboardSettings(PackKeyboardSettings(settings));
    SaveProfile();
    if (keyboardPage_)
        keyboardPage_->ShowKeyboardOptions(KeyboardOptionsOf(settings_));
}

void CBrevantoKeyboardDevice::SetKeyList(std::vector<KeyAssignmentEntry> keys)
{
    // The profile is written but not saved here.
    keyList_ = std::move(keys);
    profile_.WriteKeyList(keyList_);
    if (keyboardPage_)
        keyboardPage_->ShowKeyTips(keyList_);
}

void CBrevantoKeyboardDevice::PruneMacroAssignments()
{
    LoadNameLists();
    // The macro count bounds which macro assignments remain. When nothing was reset, the profile
    // and the page are left untouched.
    if (!ResetMissingMacroKeys(keyList_, static_cast<int>(nameLists_.macroNames.size())))
        return;
    profile_.WriteKeyList(keyList_);
    if (keyboardPage_)
        keyboardPage_->ShowKeyTips(keyList_);
}

// --- lighting state ----------------------------------------------------------------------------

KeyboardStateRecord CBrevantoKeyboardDevice::StateRecord() const
{
    // Returns a copy under the lock, because the light thread and the UI thread both read the
    // record.
    std::lock_guard lock(stateMutex_);
    return state_;
}

int CBrevantoKeyboardDevice::LoadLightState()
{
    const LightSetting light = profile_.ReadLightInfo();
    CBrevantoUSBDevice::SetLight(light);
    audioLight_ = profile_.ReadAudioLightInfo();
    preview_.SetAudioSetting(audioLight_);
    CBrevantoUSBDevice::SetAudioLight(PackAudioLight(audioLight_));

    // The previous mode and group are taken under the same lock as the new values, so
    // FollowLightState sees exactly this change.
    uint8_t previousMode = 0;
    uint8_t previousGroup = 0;
    {
        std::lock_guard lock(stateMutex_);
        previousMode = state_[kbstate::kMode];
        previousGroup = state_[kbstate::kCustomGroup];
        state_[kbstate::kMode] = light.mode;
        state_[kbstate::kBrightness] = light.brightness;
        state_[kbstate::kSpeed] = light.speed;
        state_[kbstate::kMultiColour] = light.multiColor;
        state_[kbstate::kRed] = light.red;
        state_[kbstate::kGreen] = light.green;
        state_[kbstate::kBlue] = light.blue;
        // Kept so that a change of custom group is noticed like a change read from the keyboard.
        state_[kbstate::kCustomGroup] = light.customGroup;
    }
    // Called after the lock is released: FollowLightState takes stateMutex_ again through
    // StateRecord.
    FollowLightState(previousMode, previousGroup);

    const std::vector<LightSetting> zones = profile_.ReadLightList();
    // Zones beyond the profile's list get a default LightSetting.
    for (int zone = 0; zone < LightZoneCount(); ++zone)
        SetZoneLight(zone, static_cast<size_t>(zone) < zones.size() ? zones[static_cast<size_t>(zone)]
                                                                    : LightSetting{});
    profile_.LoadLightLibrary(profile_.GetLightLibraryPath());
    SetCustomEffect(profile_.ReadCustomEffect());
    return 1;
}

// Three cases. If the mode changed, the preview restarts, and the group is also shown when the new
// mode is custom. If the mode stays custom and only the group changed, the group is shown.
// Otherwise nothing happens. For example, custom mode with group 2 going to group 3 only shows
// group 3.
void CBrevantoKeyboardDevice::FollowLightState(uint8_t previousMode, uint8_t previousGroup)
{
    const KeyboardStateRecord state = StateRecord();
    const uint8_t mode = state[kbstate::kMode];
    const uint8_t group = state[kbstate::kCustomGroup];
    if (mode != previousMode) {
        RestartPreview();
        if (mode == kCustomLightMode)
            ShowCustomGroupState(group);
    } else if (mode == kCustomLightMode && group != previousGroup) {
        ShowCustomGroupState(group);
    }
}

void CBrevantoKeyboardDevice::ShowCustomGroupState(uint8_t group)
{
    // Order: the group index reaches the page and the profile first, so LoadCustomGroup reads that
    // group's colours and sends its mask.
    SelectCustomGroup(group);
    if (keyboardPage_)
        keyboardPage_->ShowProfileName();
    LoadCustomGroup();
}

// --- device tables -------------------------------------------------------------------------------

bool CBrevantoKeyboardDevice::LinkReady()
{
    // A wired keyboard only needs to be connected. In receiver mode, the wireless link must also
    // answer.
    return channel_.IsConnected() && (!channel_.ReceiverMode() || channel_.QueryLink());
}

int CBrevantoKeyboardDevice::Bracketed(const std::function<int()>& write)
{
    // The transfer lock is held across begin, write and end. When begin fails, the write is not
    // run.
    std::lock_guard transfer(channel_.TransferLock());
    const int begun = channel_.BeginTransfer();
    if (begun != kResultSuccess)
        return begun;
    const int written = write();
    // A transfer that was begun is always ended, so the keyboard does not stay in it.
    const int ended = channel_.EndTransfer();
    // The write's failure is reported first. When the write succeeded but ending failed, the end's
    // code is returned.
    return written != kResultSuccess ? written : ended;
}

void CBrevantoKeyboardDevice::ForgetTables()
{
    // Everything is cleared first, so a read that fails partway leaves tablesRead_ false and key
    // table writes refused.
    tablesRead_ = false;
    tablesKeyCount_ = 0;
    keyTableMirror_.clear();
    ledMirror_.clear();
    keyMap_.clear();
    ledMap_.clear();
}

int CBrevantoKeyboardDevice::ReadDeviceTables()
{
    if (!channel_.IsConnected())
        return kResultNoAnswer;
    ForgetTables();
    const int result = Bracketed([this] { return ReadTables(); });
    // Key maps are built only when device info, the key table and the light map were all read.
    if (tablesRead_)
        BuildKeyMaps();
    return result;
}

int CBrevantoKeyboardDevice::ReadTables()
{
    std::array<uint8_t, CommandChannel::kDeviceInfoSize> info{};
    int result = channel_.ReadDeviceInfo(info.data());
    if (result != kResultSuccess)
        return result;
    SetDeviceInfo(info);
    const int keyCount = info[kDeviceInfoKeyCountByte];
    // For example, 104 keys set a block size of 312 bytes before the tables are read.
    if (!channel_.SetBlockSize(static_cast<uint16_t>(keyCount * kBytesPerKeySlot)))
        return kResultNoAnswer;

    // The buffers are sized for the largest block. The mirrors are replaced only after both reads
    // succeed.
    std::vector<uint8_t> keyTable(CommandChannel::kMaxBlockSize, 0);
    result = channel_.ReadKeyTable(keyTable.data());
    if (result != kResultSuccess)
        return result;
    std::vector<uint8_t> leds(CommandChannel::kMaxBlockSize, 0);
    result = channel_.ReadKeyLightMap(leds.data());
    if (result != kResultSuccess)
        return result;

    keyTableMirror_ = std::move(keyTable);
    ledMirror_ = std::move(leds);
    tablesKeyCount_ = keyCount;
    tablesRead_ = true;
    return kResultSuccess;
}

void CBrevantoKeyboardDevice::BuildKeyMaps()
{
    // Keys keep the slots learned from a table that still held their factory codes: a remapped
    // key's slot holds another code now, maybe another key's.
    const std::filesystem::path file = LearnedKeySlots::PathIn(Folder());
    // The learned slots file is saved again only when UpdateLearned reports a change.
    LearnedKeySlots learned = LearnedKeySlots::Load(file);
    const KeyboardKeyMaps maps = t47::BuildKeyMaps(keyTableMirror_, ledMirror_, tablesKeyCount_, learned);
    keyMap_ = maps.keySlots;
    ledMap_ = maps.ledPositions;
    if (UpdateLearned(learned, keyMap_, tablesKeyCount_))
        learned.Save(file);
}

void CBrevantoKeyboardDevice::ResetLearnedKeySlots()
{
    // Without tables there is nothing to rebuild from, and the learned file is kept.
    if (!tablesRead_)
        return;
    std::error_code error;
    // The error_code overload reports instead of throwing, so a missing file is no failure. The
    // maps are then rebuilt from the current mirror alone.
    std::filesystem::remove(LearnedKeySlots::PathIn(Folder()), error);
    BuildKeyMaps();
}

int CBrevantoKeyboardDevice::RestoreFactory()
{
    // The result is that of the macro write; the result of the settings write is not checked. The
    // key table goes to table 0.
    ApplyProfile();
    SendSettings(0, 0);
    const int macros = SendMacros();
    // The table holds the factory codes again: what was learned is learned afresh from it.
    if (SendCurrentKeyTable(0) == kResultSuccess)
        ResetLearnedKeySlots();
    return macros;
}

// --- state read and settings -------------------------------------------------------------------

int CBrevantoKeyboardDevice::ReadState(int* activeSlot)
{
    // The preview hold is released even when the keyboard is not connected.
    channel_.SetPreviewHold(false);
    uint8_t previousMode = 0;
    uint8_t previousGroup = 0;
    {
        std::lock_guard lock(stateMutex_);
        // The record from before this read is kept in previousState_.
        previousState_ = state_;
        previousMode = state_[kbstate::kMode];
        previousGroup = state_[kbstate::kCustomGroup];
    }
    if (!channel_.IsConnected())
        return kResultNoAnswer;
    // A failed read leaves the profile as it is: a zero-filled block is not the keyboard's state.
    uint8_t slot = 0;
    // The active slot is read from a fixed address, and its block sits at the slot times the
    // stride: slot 2 is read at 2 × kbblock::kSlotStride.
    int result = channel_.ReadSettings(&slot, 1, kbblock::kActiveSlotAddress);
    if (result != kResultSuccess)
        return result;
    KeyboardSettingsBlock block{};
    result =
        channel_.ReadSettings(block.data(), block.size(), static_cast<uint16_t>(slot * kbblock::kSlotStride));
    if (result != kResultSuccess)
        return result;
    const KeyboardBlockReading reading = ReadKeyboardSettingsBlock(block, slot, LightModeCodes());

    // The light starts from the current setting, so fields the block does not carry keep their
    // values.
    LightSetting light = CurrentLight();
    {
        std::lock_guard lock(stateMutex_);
        lastBlock_ = block;
        state_[kbstate::kActiveSlot] = slot;
        state_[kbstate::kMode] = reading.modeIndex;
        state_[kbstate::kBrightness] = reading.brightness;
        state_[kbstate::kSpeed] = reading.speed;
        state_[kbstate::kDirection] = reading.direction;
        state_[kbstate::kMultiColour] = reading.multiColour;
        state_[kbstate::kRed] = block[kbblock::kRed];
        state_[kbstate::kGreen] = block[kbblock::kGreen];
        state_[kbstate::kBlue] = block[kbblock::kBlue];
        state_[kbstate::kZoneMode] = reading.zoneMode;
        state_[kbstate::kCustomGroup] = reading.customGroup;
        light.mode = reading.modeIndex;
        light.brightness = reading.brightness;
        light.speed = reading.speed;
        light.direction = reading.direction;
        light.multiColor = reading.multiColour;
        light.red = block[kbblock::kRed];
        light.green = block[kbblock::kGreen];
        light.blue = block[kbblock::kBlue];
        light.zoneMode = reading.zoneMode;
        light.customGroup = reading.customGroup;
    }
    // The base's light is set outside the lock, and the change is then followed like one made from
    // the profile.
    CBrevantoUSBDevice::SetLight(light);
    FollowLightState(previousMode, previousGroup);

    // Key repeat and the polling rate are the host's; the keyboard reports the three flags.
    settings_.sixKeyFlag = reading.sixKeyFlag;
    settings_.wFlag = reading.wKeyFlag;
    settings_.winFlag = reading.winKeyFlag;
    // Each successful read writes the light and the three flags into the profile and saves it.
    profile_.WriteKeyboardSystem(settings_);
    profile_.WriteLightInfo(light);
    profile_.Save();
    if (activeSlot)
        *activeSlot = slot;
    return kResultSuccess;
}

int CBrevantoKeyboardDevice::SendSettings(int slot, uint8_t value)
{
    // Prepares the write and runs it at once on the calling thread.
    return PrepareSettingsWrite(slot, value).RunHere();
}

DeviceWrite CBrevantoKeyboardDevice::PrepareSettingsWrite(int slot, uint8_t value)
{
    // The block is built from the profile as it stands when the write is prepared, not when it
    // runs.
    const KeyboardSettingsBlock block = BuildKeyboardSettingsBlock(
        profile_.ReadLightInfo(), profile_.ReadKeyboardSystem(), value, LightModeCodes());
    // A negative slot is clamped to 0: slot -1 writes at address 0.
    const auto address = static_cast<uint16_t>(std::max(0, slot) * kbblock::kSlotStride);
    DeviceWrite write;
    write.transfer = [this, block, address]() -> int {
        if (!LinkReady())
            return kResultNoAnswer;
        return Bracketed([&] { return channel_.WriteSettings(block.data(), block.size(), address); });
    };
    return write;
}

void CBrevantoKeyboardDevice::SyncFromDevice()
{
    ReadState();
    RefreshPanel();
}

void CBrevantoKeyboardDevice::Attach()
{
    // Tables are read first, then the profile, then the keyboard's state, which overrides the
    // profile's lighting, before the panel and the light thread start.
    ReadDeviceTables();
    ReloadProfile();
    ReadState();
    RefreshPanel();
    StartLightThread();
}

bool CBrevantoKeyboardDevice::IsWirelessReady()
{
    // Unlike LinkReady, this is false for a keyboard on a wire.
    return channel_.IsConnected() && channel_.ReceiverMode() && channel_.QueryLink();
}

// --- key table and macros ------------------------------------------------------------------------

std::vector<int> CBrevantoKeyboardDevice::CollectUsedMacroNumbers()
{
    // The macro count bounds the numbers that are collected.
    return t47::CollectUsedMacroNumbers(keyList_, keyMap_, static_cast<int>(Macros().size()));
}

std::vector<std::string> CBrevantoKeyboardDevice::CollectUsedMacros()
{
    const std::vector<MacroInfo> macros = Macros();
    std::vector<std::string> guids;
    for (int number : t47::CollectUsedMacroNumbers(keyList_, keyMap_, static_cast<int>(macros.size())))
        guids.push_back(macros[static_cast<size_t>(number)].guid);
    return guids;
}

int CBrevantoKeyboardDevice::SendCurrentKeyTable(int tableNumber)
{
    return SendKeyTable(tableNumber, keyList_);
}

int CBrevantoKeyboardDevice::SendKeyTable(int tableNumber, std::vector<KeyAssignmentEntry> keys)
{
    return PrepareKeyTableWrite(tableNumber, keys).RunHere();
}

DeviceWrite CBrevantoKeyboardDevice::PrepareKeyTableWrite(int tableNumber, const std::vector<KeyAssignmentEntry>& keys)
{
    // Without the keyboard's own table every slot not written would go out as zero: refuse.
    const bool tablesRead = tablesRead_;
    const int keyCount = tablesKeyCount_;
    // Only the first keyCount × 3 bytes of the mirror are the keyboard's table;
    // BuildDeviceKeyTable starts from those.
    const size_t tableBytes = static_cast<size_t>(keyCount) * kBytesPerKeySlot;
    std::vector<uint8_t> table;
    if (tablesRead)
        table = BuildDeviceKeyTable(std::span<const uint8_t>(keyTableMirror_.data(), tableBytes), keys, keyMap_,
                                    static_cast<int>(Macros().size()));
    DeviceWrite write;
    write.transfer = [this, tablesRead, keyCount, tableBytes, table, tableNumber]() mutable -> int {
        std::lock_guard transfer(channel_.TransferLock());
        if (!LinkReady() || !tablesRead)
            return kResultNoAnswer;
        std::array<uint8_t, CommandChannel::kDeviceInfoSize> info{};
        const int infoResult = channel_.ReadDeviceInfo(info.data());
        if (infoResult != kResultSuccess)
            return infoResult;
        SetDeviceInfo(info);
        // The key count in fresh device info must match the one the tables were read with;
        // otherwise nothing is written.
        if (info[kDeviceInfoKeyCountByte] != keyCount)
            return kResultNoAnswer; // not the board whose tables were read
        if (!channel_.SetBlockSize(static_cast<uint16_t>(tableBytes)))
            return kResultNoAnswer;
        // The table is padded with zeros up to the block size and never shortened. For example, a
        // 312-byte table with a larger block size goes out padded.
        table.resize(std::max<size_t>(table.size(), channel_.BlockSize()), 0);
        return Bracketed([&] { return channel_.WriteKeyTable(table.data(), tableNumber); });
    };
    // The keyboard holds this table now; the next one starts from it.
    write.finished = [this, table, tableBytes](int result) {
        // Only a successful write updates the mirror, and only its first tableBytes bytes.
        if (result == kResultSuccess && table.size() >= tableBytes && keyTableMirror_.size() >= tableBytes)
            std::copy_n(table.begin(), tableBytes, keyTableMirror_.begin());
    };
    return write;
}

int CBrevantoKeyboardDevice::SendMacros(const std::vector<int>& macroNumbers)
{
    return PrepareMacroWrite(macroNumbers).RunHere();
}

DeviceWrite CBrevantoKeyboardDevice::PrepareMacroWrite(const std::vector<int>& macroNumbers)
{
    const std::vector<MacroInfo> macros = Macros();
    const bool nothingToSend = macros.empty() || macroNumbers.empty();
    std::vector<MacroEvents> records;
    if (!nothingToSend) {
        const std::filesystem::path folder = Folder();
        for (int number : macroNumbers) {
            // A number outside the macro list still takes a slot, as an empty event record, so the
            // positions of the records match the given numbers.
            const bool exists = number >= 0 && static_cast<size_t>(number) < macros.size();
            records.push_back(exists ? ReadMacroEvents(MacroLibrary::MacroFilePath(
                                           folder, macros[static_cast<size_t>(number)].guid))
                                     : MacroEvents{});
        }
    }
    DeviceWrite write;
    write.transfer = [this, nothingToSend, records = std::move(records)]() -> int {
        std::lock_guard transfer(channel_.TransferLock());
        // With no link the result is 0, the same as when there is nothing to send.
        if (!LinkReady())
            return 0;
        std::array<uint8_t, CommandChannel::kDeviceInfoSize> info{};
        // Device info is read even when nothing is sent, so SetDeviceInfo is refreshed either way.
        if (channel_.ReadDeviceInfo(info.data()) != kResultSuccess)
            return kMacroWriteFailed;
        SetDeviceInfo(info);
        if (nothingToSend)
            return 0;
        // For example, 4 units give 4 × macroimage::kMemoryUnit bytes.
        const size_t capacity = static_cast<size_t>(info[kDeviceInfoMacroUnitsByte]) * macroimage::kMemoryUnit;
        const int result = SendMacroImage(channel_, records, capacity);
        // The caller tells the user a positive count of events to remove; every failure is one -1.
        return result < 0 ? kMacroWriteFailed : result;
    };
    return write;
}

// --- custom per-key lighting ---------------------------------------------------------------------

std::vector<LightColor> CBrevantoKeyboardDevice::CustomKeyColours() const
{
    std::lock_guard lock(customMutex_);
    return customColours_;
}

void CBrevantoKeyboardDevice::SetCustomKeyColours(std::vector<LightColor> colours)
{
    // Resized to the zone count, padding with unlit keys and dropping extras. The preview is
    // painted before the colours are replaced under the lock.
    colours.resize(static_cast<size_t>(std::max(0, LightZoneCount())), kUnlitKey);
    for (size_t zone = 0; zone < colours.size(); ++zone)
        SetPreviewColour(static_cast<int>(zone), ShownCustomKey(colours[zone]));
    std::lock_guard lock(customMutex_);
    customColours_ = std::move(colours);
}

void CBrevantoKeyboardDevice::RestoreCustomColours()
{
    // The custom colours, not the picture, are what the group stores: the light thread may still
    // finish a frame of the mode before custom mode after the group was loaded. Only the colour is
    // put back; the brightness is the preview's.
    std::lock_guard lock(customMutex_);
    // Only red, green and blue are compared and put back; the alpha shown stays.
    for (size_t zone = 0; zone < customColours_.size(); ++zone) {
        const LightColor shown = GetPreviewColour(static_cast<int>(zone));
        const LightColor wanted = ShownCustomKey(customColours_[zone]);
        if (shown.red != wanted.red || shown.green != wanted.green || shown.blue != wanted.blue)
            SetPreviewColour(static_cast<int>(zone), {wanted.red, wanted.green, wanted.blue, shown.alpha});
    }
}

bool CBrevantoKeyboardDevice::StoreCustomColours()
{
    // Without a page there is no selected group, so nothing is stored and the result is false.
    const int group = keyboardPage_ ? keyboardPage_->SelectedCustomGroup() : -1;
    if (group < 0)
        return false;
    profile_.WriteCustomLightColors(CustomKeyColours(), group);
    SaveProfile();
    return true;
}

void CBrevantoKeyboardDevice::SelectCustomGroup(int group)
{
    if (keyboardPage_)
        keyboardPage_->ShowCustomGroup(group);
    // Writes the group index in memory only; it is saved with the next SaveProfile.
    profile_.WriteCustomLightGroupIndex(group);
}

void CBrevantoKeyboardDevice::LoadCustomGroup()
{
    // The index is read back from the profile, so a group chosen with SelectCustomGroup is the one
    // loaded, and its mask is sent.
    const int group = profile_.ReadCustomLightGroupIndex();
    SetCustomKeyColours(profile_.ReadCustomLightColors(group, LightZoneCount()));
    if (keyboardPage_)
        keyboardPage_->ShowCustomGroup(group);
    SendKeyLightMask();
}

void CBrevantoKeyboardDevice::SetAllCustomKeys(bool lit)
{
    SetCustomKeyColours(std::vector<LightColor>(static_cast<size_t>(std::max(0, LightZoneCount())),
                                                lit ? kLitKey : kUnlitKey));
    // Lighting every key also makes the light colour white, so later painting paints white.
    // Turning every key off leaves the light colour alone.
    if (lit) {
        LightSetting light = CurrentLight();
        light.red = light.green = light.blue = 255;
        CBrevantoUSBDevice::SetLight(light);
    }
    SendKeyLightMask();
    StoreCustomColours();
}

void CBrevantoKeyboardDevice::PaintCustomKey(int key)
{
    PaintCustomKeys({key});
}

void CBrevantoKeyboardDevice::PaintCustomKeys(const std::vector<int>& keys)
{
    const LightSetting light = CurrentLight();
    // Painting only works in custom mode, and it uses the current light colour.
    if (light.mode != kCustomLightMode)
        return;
    const LightColor colour{light.red, light.green, light.blue, 255};
    bool painted = false;
    {
        std::lock_guard lock(customMutex_);
        customColours_.resize(static_cast<size_t>(std::max(0, LightZoneCount())), kUnlitKey);
        for (int key : keys) {
            // Keys outside the zones are skipped. When none was painted, nothing is stored or
            // sent.
            if (key < 0 || key >= LightZoneCount())
                continue;
            customColours_[static_cast<size_t>(key)] = colour;
            SetPreviewColour(key, ShownCustomKey(colour));
            painted = true;
        }
    }
    if (!painted)
        return;
    StoreCustomColours();
    // In receiver mode the mask is not sent here; it goes out with LoadCustomGroup or
    // SetAllCustomKeys.
    if (!channel_.ReceiverMode())
        SendKeyLightMask();
}

int CBrevantoKeyboardDevice::SendKeyLightMask()
{
    // Only in custom mode and with a link; otherwise the result is kResultNoAnswer and nothing is
    // written.
    if (CurrentLight().mode != kCustomLightMode || !LinkReady())
        return kResultNoAnswer;
    const int group = profile_.ReadCustomLightGroupIndex();
    if (group < 0 || group > kMaxCustomGroup)
        return kResultNoAnswer;
    const KeyLightMask mask = BuildKeyLightMask(CustomKeyColours(), ledMap_);
    // The mask's offset is its size times the group, so group 3 goes at 3 × kKeyLightMaskSize.
    const int result =
        channel_.WriteKeyLightMask(mask.data(), mask.size(), static_cast<int>(kKeyLightMaskSize) * group);
    // After a failed write the caller pauses for kFailedMaskPauseMs, when a sleep function is set.
    if (result != kResultSuccess && sleep_)
        sleep_(kFailedMaskPauseMs);
    return result;
}

// --- preview and notifications -------------------------------------------------------------------

void CBrevantoKeyboardDevice::PreviewMode0()
{
    // Resets the preview's phase, colour index and zone levels to the start of an effect.
    SetPhase(0);
    colourIndex_ = 0;
    ResetZoneLevels();
}

void CBrevantoKeyboardDevice::RestartPreview()
{
    // While the thread runs, the restart is left to its next step, so only the thread touches the
    // preview then.
    if (lightThread_.Running())
        previewRestart_ = true;
    else
        PreviewMode0();
}

void CBrevantoKeyboardDevice::StartLightThread()
{
    // Any running thread is stopped first, and a pending restart is dropped.
    lightThread_.Stop();
    previewRestart_ = false;
    // Nothing to draw while the picture is off screen: the keyboard runs its effects itself.
    lightThread_.Start([this](int ticks) { StepPreview(ticks); },
                       [this] { return preview_.Paused() || !PreviewWanted(); });
}

void CBrevantoKeyboardDevice::StopLightThread()
{
    lightThread_.Stop();
}

void CBrevantoKeyboardDevice::StepPreview(int ticks)
{
    // exchange clears the flag as it reads it, so one request gives one restart.
    if (previewRestart_.exchange(false)) {
        PreviewMode0();
        preview_.Restart();
    }
    preview_.Step(ticks);
    // In custom mode the custom colours are put back after every step.
    if (CurrentLight().mode == kCustomLightMode)
        RestoreCustomColours();
}

void CBrevantoKeyboardDevice::OnAudioSpectrum(const std::vector<uint32_t>& levels)
{
    // The visualisers read signed levels; anything beyond the signed range is far past full scale.
    std::vector<int32_t> values(levels.size());
    // Levels above the signed maximum are clamped: 3000000000 becomes 2147483647.
    std::transform(levels.begin(), levels.end(), values.begin(), [](uint32_t level) {
        return static_cast<int32_t>(std::min<uint32_t>(level, std::numeric_limits<int32_t>::max()));
    });
    preview_.OnAudioSpectrum(values);
}

void CBrevantoKeyboardDevice::OnAudioInfo(const std::array<int, 6>& values)
{
    preview_.OnAudioInfo(values);
}

void CBrevantoKeyboardDevice::OnNotification(uint16_t /*kindCode*/, uint16_t usage)
{
    // Only the profile and lighting sync usages are handled, and the kind code is ignored. The
    // tab's timers are asked for a state read instead of reading here.
    if (usage != kSyncProfileUsage && usage != kSyncLightUsage)
        return;
    DebugWrite(kSyncRequestLog);
    if (DeviceTabTimers* tab = Tab())
        tab->RequestStateRead();
}

} // namespace t47
