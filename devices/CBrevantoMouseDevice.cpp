/*
 * Serves as the mouse device, keeping working copies of its key list, light state, DPI stages and
 * system settings that are loaded from the profile document and written back to it by each setter.
 * Profile files come from the device folder, and ReloadProfile re-reads every working copy from
 * them. Attach reads the device tables first, then reloads, refreshes the panel and starts the
 * light thread. Receiver reports update the state record on the notification thread. Their profile
 * and panel work is then posted to the UI thread and skipped once the shared alive flag is false.
 * The light thread steps the preview under previewMutex_, the same lock LoadLightState takes to
 * restart it.
 */
#include "devices/CBrevantoMouseDevice.h"

#include "devices/DeviceTabTimers.h"
#include "profiles/AppFolders.h"
#include "profiles/DefaultLightTable.h"
#include "profiles/DeviceKinds.h"
#include "profiles/LightLibrary.h"
#include "profiles/MacroLibrary.h"
#include "profiles/SideFileNames.h"
#include "transport/DebugLog.h"
#include "transport/Dispatcher.h"
#include "transport/MacroImage.h"

#include <algorithm>

namespace t47 {
namespace {

// Fallback name for the device folder and the default profile when KindName() is empty.
constexpr std::string_view kKindName = "mouse";
// The profile document index stays 0 whatever profile index the device has; the constructor and
// SetProfileIndex both set it.
constexpr int kProfileDocumentIndex = 0;

void Log(std::string_view line)
{
    if (DebugEnabled())
        DebugWrite(line);
}

// Profile index of the mouse kind from the kind catalogue, or 0 when that kind is not listed.
int DeviceKindProfileIndex()
{
    const auto kind = FindDeviceKind(kKindMouse);
    return kind ? kind->profileIndex : 0;
}

} // namespace

CBrevantoMouseDevice::CBrevantoMouseDevice(HidBackend& backend) : CBrevantoUSBDevice(backend)
{
    deviceKind_ = kKindMouse;
    CBrevantoUSBDevice::SetProfileIndex(DeviceKindProfileIndex());
    profile_.SetDeviceIndex(kProfileDocumentIndex);
}

// The alive flag goes false first so that a FinishDeviceReport task still queued on the dispatcher
// finds it false and does nothing.
CBrevantoMouseDevice::~CBrevantoMouseDevice()
{
    // The threads call back into this object: they end before any member goes.
    *alive_ = false;
    pictureLeds_.clear();
    lightThread_.Stop();
    CloseNotificationLink(kKindMouse);
    CloseNotificationLink(kKindMouseReceiver);
}

// --- configuration and state -----------------------------------------------------------------

std::filesystem::path CBrevantoMouseDevice::ProfileFolder() const
{
    // An explicitly set folder wins; otherwise the folder is derived from the kind name.
    if (!profileFolder_.empty())
        return profileFolder_;
    return DeviceFolder(KindName().empty() ? kKindName : std::string_view(KindName()));
}

void CBrevantoMouseDevice::SetScreenSize(int width, int height)
{
    screenWidth_ = width;
    screenHeight_ = height;
}

MouseStateRecord CBrevantoMouseDevice::State() const
{
    std::lock_guard lock(stateMutex_);
    return state_;
}

MouseStateRecord CBrevantoMouseDevice::PreviousState() const
{
    std::lock_guard lock(stateMutex_);
    return previousState_;
}

std::array<uint8_t, mouseblock::kReadSize> CBrevantoMouseDevice::RawSettings() const
{
    std::lock_guard lock(stateMutex_);
    return rawSettings_;
}

int CBrevantoMouseDevice::KeyCount() const
{
    return DeviceInfo()[mouseinfo::kKeyCountByte];
}

int CBrevantoMouseDevice::DpiStep() const
{
    return DeviceInfo()[mouseinfo::kDpiStepByte];
}

int CBrevantoMouseDevice::HighestStep() const
{
    const auto info = DeviceInfo();
    // Two bytes read little-endian; the shift binds tighter than the or, so bytes 0x40 and 0x1F
    // give 0x1F40, which is 8000.
    return info[mouseinfo::kHighestStepByte] | info[mouseinfo::kHighestStepByte + 1] << 8;
}

int CBrevantoMouseDevice::LowestDpi() const
{
    const auto info = DeviceInfo();
    return info[mouseinfo::kLowestDpiByte] | info[mouseinfo::kLowestDpiByte + 1] << 8;
}

size_t CBrevantoMouseDevice::MacroCapacity() const
{
    // Capacity is the unit count times the memory unit size, so a zero unit count gives no room
    // for macros.
    return static_cast<size_t>(DeviceInfo()[mouseinfo::kMacroUnitsByte]) * macroimage::kMemoryUnit;
}

std::filesystem::path CBrevantoMouseDevice::MacroListPath() const
{
    return MacroLibrary::PathIn(ProfileFolder());
}

std::filesystem::path CBrevantoMouseDevice::LightLibraryPath() const
{
    // The library file is named after the light name, or the default name when none is set, plus
    // the library extension.
    const std::string name = LightName().empty() ? std::string(files::kLightName) : LightName();
    return ProfileFolder() / (name + std::string(files::kLightLibraryExtension));
}

// --- profile -----------------------------------------------------------------------------------

void CBrevantoMouseDevice::LoadProfileFiles()
{
    profile_.SetDefaultProfilePath(DefaultProfilePath(KindName().empty() ? kKindName : KindName()));
    // A profile name that is no safe file name has no file: the factory profile is used in memory
    // and nothing is written.
    const std::filesystem::path path = ProfileFileIn(ProfileFolder());
    if (path.empty())
        profile_.ClearProfilePath();
    else
        profile_.SetProfilePath(path);
    // Called even with an empty path, which is how the in-memory factory profile is reached.
    profile_.LoadProfile(path);
    profile_.SetLightLibraryPath(LightLibraryPath());
}

std::filesystem::path CBrevantoMouseDevice::GetProfileFilePath() const
{
    return profile_.GetProfilePath();
}

void CBrevantoMouseDevice::SaveProfile()
{
    profile_.Save();
}

void CBrevantoMouseDevice::SetProfileIndex(int index)
{
    CBrevantoUSBDevice::SetProfileIndex(index);
    // The document index is set back to 0 after the base call, so switching profile index never
    // moves the document.
    profile_.SetDeviceIndex(kProfileDocumentIndex);
}

int CBrevantoMouseDevice::ReloadProfile()
{
    // Files are loaded before any read so every working copy comes from the fresh document; always
    // returns 1.
    LoadProfileFiles();
    keyList_ = profile_.ReadKeyList();
    LoadLightState();
    stages_ = profile_.ReadDpiStages();
    settings_ = profile_.ReadMouseSystem();
    return 1;
}

void CBrevantoMouseDevice::ApplyProfile()
{
    // The same reads as ReloadProfile but from the document already in memory, followed by a save
    // and a panel refresh.
    keyList_ = profile_.ReadKeyList();
    LoadLightState();
    stages_ = profile_.ReadDpiStages();
    settings_ = profile_.ReadMouseSystem();
    SaveProfile();
    RefreshPanel();
}

int CBrevantoMouseDevice::LoadLightState()
{
    const LightSetting light = profile_.ReadLightInfo();
    CBrevantoUSBDevice::SetLight(light);
    {
        std::lock_guard lock(stateMutex_);
        state_.mode = light.mode;
        state_.brightness = light.brightness;
        state_.speed = light.speed;
        state_.multiColor = light.multiColor;
        state_.red = light.red;
        state_.green = light.green;
        state_.blue = light.blue;
    }
    const std::vector<LightSetting> lights = profile_.ReadLightList();
    // Zones beyond the profile's light list get a default LightSetting instead of being left
    // unchanged.
    for (int zone = 0; zone < LightZoneCount(); ++zone)
        SetZoneLight(zone, static_cast<size_t>(zone) < lights.size() ? lights[zone] : LightSetting{});
    // The library must be loaded before ReadCustomEffect reads the mouse's row from it.
    profile_.LoadLightLibrary(profile_.GetLightLibraryPath());
    // The mouse's custom effects are its own row of the library, from mode 9 on.
    SetCustomEffect(profile_.ReadCustomEffect(GetProfileIndex(), mouseblock::kFirstCustomMode));
    // A new mode starts its wave afresh; the zone lights are drawn once.
    std::lock_guard lock(previewMutex_);
    preview_.OnLightStateLoaded();
    return 1;
}

void CBrevantoMouseDevice::SetLight(const LightSetting& setting)
{
    CBrevantoUSBDevice::SetLight(setting);
    // Written into the profile only; nothing is saved here.
    profile_.WriteLightInfo(setting);
}

void CBrevantoMouseDevice::SetStages(const std::vector<DpiStage>& stages)
{
    stages_ = stages;
    profile_.WriteDpiStages(stages_);
}

void CBrevantoMouseDevice::SetMouseSettings(const MouseSystemSettings& settings)
{
    settings_ = settings;
    profile_.WriteMouseSystem(settings_);
}

void CBrevantoMouseDevice::SetKeyList(const std::vector<KeyAssignmentEntry>& keyList)
{
    keyList_ = keyList;
    profile_.WriteKeyList(keyList_);
}

void CBrevantoMouseDevice::SetCurrentKeyEntry(const KeyAssignmentEntry& entry)
{
    const int key = CurrentKey();
    // A current key that is negative or past the list end is ignored; the profile is not touched.
    if (key < 0 || static_cast<size_t>(key) >= keyList_.size())
        return;
    keyList_[static_cast<size_t>(key)] = entry;
    profile_.WriteKeyList(keyList_);
}

void CBrevantoMouseDevice::LoadNameLists()
{
    MouseNameLists names;
    for (const MacroInfo& macro : MacroLibrary::Load(MacroListPath()).Macros())
        names.macroNames.push_back(macro.name);
    const DefaultLightTable table = DefaultLightTable::Load(DefaultLightTable::PathIn(DefaultDataFolder()));
    names.effects = table.Effects(GetProfileIndex());
    names.areaNames = table.AreaNames(GetProfileIndex());
    for (const CustomLightName& custom : LightLibrary::Load(LightLibraryPath()).Effects(GetProfileIndex()))
        names.customLightNames.push_back(custom.name);
    names_ = std::move(names);
    namesLoaded_ = true;
}

void CBrevantoMouseDevice::PruneMacroAssignments()
{
    // Names are reloaded so the count reflects the macro library as it is now.
    LoadNameLists();
    const auto macroCount = static_cast<int>(names_.macroNames.size());
    std::vector<KeyAssignmentEntry> keys = keyList_;
    bool changed = false;
    for (KeyAssignmentEntry& entry : keys) {
        // With 3 macros a key playing macro 3 gets its defaults back, while macro 2 stays.
        if (IsMacroAssignment(entry.current) && entry.current.high >= macroCount) {
            entry.current = entry.defaults;
            changed = true;
        }
    }
    // With nothing pruned, neither the profile nor the page is touched.
    if (!changed)
        return;
    SetKeyList(keys);
    if (MousePageView* page = Page())
        page->ShowKeySummary(keyList_);
}

// --- first contact and state -----------------------------------------------------------------

void CBrevantoMouseDevice::Attach()
{
    ReadDeviceTables();
    ReloadProfile();
    RefreshPanel();
    StartLightThread();
}

void CBrevantoMouseDevice::SyncFromDevice()
{
    // The panel is redrawn only when ReadState reports a successful read.
    if (ReadState())
        RefreshPanel();
}

bool CBrevantoMouseDevice::IsWirelessReady()
{
    // Short-circuited, so the link is queried only on a connected channel in receiver mode.
    return Channel().IsConnected() && Channel().ReceiverMode() && Channel().QueryLink();
}

// --- notifications -----------------------------------------------------------------------------

void CBrevantoMouseDevice::OnNotification(uint16_t kindCode, uint16_t usage)
{
    Log("接收到自动添加设备的同步信息要求  TEST");
    if (usage == kSyncRequest) {
        Log("接收到自动添加设备的同步信息要求");
        // A sync request schedules a delayed state read on the tab rather than reading at once.
        if (DeviceTabTimers* tab = Tab())
            tab->RequestStateRead(DeviceTabTimers::kStateReadDelayMs);
        return;
    }
    // Other reports count only when they come from the receiver and carry a usage above the sync
    // request.
    if (kindCode != kKindMouseReceiver || usage <= kSyncRequest)
        return;
    // The state is the notification thread's to update; the profile and the page are the UI
    // thread's, so the rest of the report is finished there.
    if (!ApplyDeviceReport(usage) || dispatcher_ == nullptr)
        return;
    // The task holds only a weak pointer, so it does nothing once the device is gone or its flag
    // is false.
    std::weak_ptr<bool> alive = alive_;
    dispatcher_->Post([this, alive, usage] {
        if (auto live = alive.lock(); live && *live)
            FinishDeviceReport(usage);
    });
}

void CBrevantoMouseDevice::OnDeviceReport(uint16_t value)
{
    // Same two steps as a notification, but both run on the caller's thread.
    if (ApplyDeviceReport(value))
        FinishDeviceReport(value);
}

bool CBrevantoMouseDevice::ApplyDeviceReport(uint16_t value)
{
    // Disconnected or unknown report kinds change nothing and return false.
    if (!Channel().IsConnected())
        return false;
    const auto kind = static_cast<uint8_t>(value >> 8);
    if (kind != kStageReport && kind != kProfileReport)
        return false;
    std::lock_guard lock(stateMutex_);
    // High byte is the kind, low nibble the slot, bits 4 to 7 the stage: a stage report with low
    // byte 0x21 sets slot 1 and stage 2.
    state_.slot = static_cast<uint8_t>(value & 0x0F);
    if (kind == kStageReport)
        rawSettings_[mouseblock::kActiveStageByte] = static_cast<uint8_t>((value >> 4) & 0x0F);
    return true;
}

void CBrevantoMouseDevice::FinishDeviceReport(uint16_t value)
{
    // The profile follows the stage the mouse switched to, so that the next settings block
    // written does not switch it back.
    if (static_cast<uint8_t>(value >> 8) == kStageReport) {
        // A profile report only refreshes the panel; just a stage report changes the document.
        profile_.WriteActiveDpiStage((value >> 4) & 0x0F);
        SaveProfile();
    }
    RefreshPanel();
}

// --- light thread --------------------------------------------------------------------------------

void CBrevantoMouseDevice::StartLightThread()
{
    // Each tick steps the preview under previewMutex_, and PreviewIdle decides when the thread has
    // nothing to draw.
    lightThread_.Start(
        [this](int ticks) {
            std::lock_guard lock(previewMutex_);
            preview_.Step(ticks);
        },
        [this] { return PreviewIdle(*this); });
}

} // namespace t47
