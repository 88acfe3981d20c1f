/*
 * Handles the lighting that the mouse pad and the headset share. The profile files are loaded into
 * the kind's CBasicProfiledata, and LoadLightState copies that lighting into the current setting,
 * the state record, the zone lights and the preview. ReadState and SendSettingsToSlot move the
 * state record to and from the on-board slot blocks over channel_, under stateMutex_. The light
 * thread steps the preview under previewMutex_ and then streams the host light. A sync request on
 * the kind's own notification link has the tab read the state again after a delay. StopWorkers
 * must run before the object goes away, because both workers call back into it.
 */
#include "devices/MousePadLightingDevice.h"

#include "devices/DeviceTabTimers.h"
#include "profiles/AppFolders.h"
#include "profiles/LightLibrary.h"
#include "profiles/MacroLibrary.h"
#include "profiles/SideFileNames.h"
#include "transport/DebugLog.h"

namespace t47 {
namespace {

void Log(const char* line)
{
    if (DebugEnabled())
        DebugWrite(line);
}

/// The first failure of a transfer step, or success.
int FirstFailure(int sofar, int next)
{
    // Keeps the earliest result that is not success. For example, if BeginTransfer returns 0 and
    // WriteSettings returns 1, the result stays 0.
    return sofar != kResultSuccess ? sofar : next;
}

} // namespace

MousePadLightingDevice::MousePadLightingDevice(HidBackend& backend, int kind)
    : CBrevantoUSBDevice(backend), kind_(kind), notification_(backend)
{
    // The thread is registered with the base before anything can start it, and the destructor
    // unregisters it.
    SetLightThread(&lightThread_);
    deviceKind_ = kind;
    // The preview runs the mode of the state record, which follows what the device reports.
    preview_.SetModeSource([this] {
        const PadStateRecord state = State();
        return ZoneLightPreview::PacedMode{state.Mode(), state.Speed()};
    });
}

MousePadLightingDevice::~MousePadLightingDevice()
{
    // Both workers are stopped before the thread is unregistered, because each of them calls back
    // into this object.
    StopWorkers();
    SetLightThread(nullptr);
}

void MousePadLightingDevice::StopWorkerThreads()
{
    StopWorkers();
    // This class's workers stop before the base's.
    CBrevantoUSBDevice::StopWorkerThreads();
}

void MousePadLightingDevice::StopWorkers()
{
    // Each worker is stopped only while it is running or attached, so repeated calls do nothing.
    if (lightThread_.Running()) {
        lightThread_.Stop();
        Log("MS灯光线程设定退出");
    }
    if (notification_.Attached()) {
        notification_.Close();
        Log("MS设备同步线程设定退出");
    }
}

// --- page and name lists ---------------------------------------------------------------------

MousePadPageView* MousePadLightingDevice::PadPage() const
{
    // Returns nullptr when there is no page or the page is of another type.
    return dynamic_cast<MousePadPageView*>(PageView());
}

void MousePadLightingDevice::BindPageControls()
{
    // The base page setup runs first; the name lists are then reloaded, so the panels bind to
    // current lists.
    CBrevantoUSBDevice::InitPage();
    LoadNameLists();
    if (MousePadPageView* page = PadPage())
        page->BindPanels(DeviceKind(), names_);
}

std::filesystem::path MousePadLightingDevice::ProfileFolder() const
{
    return DeviceFolder(KindName());
}

void MousePadLightingDevice::LoadNameLists()
{
    // All the lists are filled into a local that replaces names_ whole at the end. Effects and
    // area names come from the default table's row for the profile index.
    const std::filesystem::path folder = ProfileFolder();
    MousePadNameLists names;
    for (const MacroInfo& macro : MacroLibrary::Load(MacroLibrary::PadPathIn(folder)).Macros())
        names.macroNames.push_back(macro.name);
    const DefaultLightTable table = DefaultLightTable::Load(DefaultLightTable::PathIn(DefaultDataFolder()));
    names.effects = table.Effects(GetProfileIndex());
    names.areaNames = table.AreaNames(GetProfileIndex());
    const std::string library = LightName() + std::string(files::kLightLibraryExtension);
    for (const CustomLightName& effect : LightLibrary::Load(folder / library).Effects(GetProfileIndex()))
        names.customLightNames.push_back(effect.name);
    names_ = std::move(names);
}

std::vector<int> MousePadLightingDevice::ModeCodes() const
{
    std::vector<int> codes;
    // Index i holds the code of effect i, in the order of names_.effects.
    for (const LightEffectName& effect : names_.effects)
        codes.push_back(effect.code);
    return codes;
}

// --- profile ---------------------------------------------------------------------------------

void MousePadLightingDevice::LoadProfileFiles()
{
    const std::filesystem::path folder = ProfileFolder();
    CBasicProfiledata& profile = Profile();
    profile.SetDefaultProfilePath(DefaultProfilePath(KindName()));
    // A profile name that is no safe file name has no file: the factory profile is used in memory
    // and nothing is written.
    const std::filesystem::path path = ProfileFileIn(folder);
    if (path.empty())
        profile.ClearProfilePath();
    else
        profile.SetProfilePath(path);
    profile.LoadProfile(path);
    const std::filesystem::path library = folder / (LightName() + std::string(files::kLightLibraryExtension));
    profile.SetLightLibraryPath(library);
    profile.LoadLightLibrary(library);
}

std::filesystem::path MousePadLightingDevice::GetProfileFilePath() const
{
    return Profile().GetProfilePath();
}

void MousePadLightingDevice::SaveProfile()
{
    Profile().Save();
}

void MousePadLightingDevice::SetProfileIndex(int index)
{
    CBrevantoUSBDevice::SetProfileIndex(index);
    // The profile's device index is set to 0 whatever profile index is chosen.
    Profile().SetDeviceIndex(0);
}

void MousePadLightingDevice::SetLight(const LightSetting& setting)
{
    CBrevantoUSBDevice::SetLight(setting);
    // The profile gets the base's stored copy of the setting, and the state record then takes the
    // setting itself.
    Profile().WriteLightInfo(CurrentLight());
    std::lock_guard lock(stateMutex_);
    state_.TakeLight(setting);
}

int MousePadLightingDevice::LoadLightState()
{
    CBasicProfiledata& profile = Profile();
    const LightSetting light = profile.ReadLightInfo();
    CBrevantoUSBDevice::SetLight(light);
    {
        std::lock_guard lock(stateMutex_);
        state_.TakeLight(light);
    }
    const std::vector<LightSetting> list = profile.ReadLightList();
    // Zones beyond the stored list get a default LightSetting, so every zone is set.
    for (int zone = 0; zone < LightZoneCount(); ++zone)
        SetZoneLight(zone, static_cast<size_t>(zone) < list.size() ? list[static_cast<size_t>(zone)]
                                                                   : LightSetting{});
    // The kind's custom effects are its own row of the library, after its nine built-in modes.
    SetCustomEffect(profile.ReadCustomEffect(GetProfileIndex(), kFirstCustomMode));
    // A new mode starts its wave afresh; the zone lights are drawn with fresh state.
    std::lock_guard lock(previewMutex_);
    preview_.OnLightStateLoaded();
    return 1;
}

void MousePadLightingDevice::ApplyProfile()
{
    // Loads, writes back and redraws, in that order.
    LoadLightState();
    SaveProfile();
    RefreshPanel();
}

// --- device traffic --------------------------------------------------------------------------

PadStateRecord MousePadLightingDevice::State() const
{
    // A copy is returned under the lock, so the light thread never sees a half-written record.
    std::lock_guard lock(stateMutex_);
    return state_;
}

PadStateRecord MousePadLightingDevice::PreviousState() const
{
    std::lock_guard lock(stateMutex_);
    return previousState_;
}

int MousePadLightingDevice::ReadState()
{
    channel_.SetPreviewHold(false);
    uint8_t slot;
    {
        std::lock_guard lock(stateMutex_);
        previousState_ = state_;
        slot = state_.Slot();
    }
    // With the channel closed, the remembered slot is returned and the record stays as it was.
    if (!channel_.IsConnected())
        return slot;
    uint8_t readSlot = 0;
    // If the slot read fails, the remembered slot is used, and the block is read from it.
    if (channel_.ReadSettings(&readSlot, 1, PadStateRecord::kActiveSlotAddress) == kResultSuccess)
        slot = readSlot;
    std::array<uint8_t, PadStateRecord::kReadSize> block{};
    const bool blockRead = channel_.ReadSettings(block.data(), block.size(),
                                                 PadStateRecord::ReadAddress(slot)) == kResultSuccess;
    // The codes are fetched before the lock is taken.
    const std::vector<int> codes = ModeCodes();
    std::lock_guard lock(stateMutex_);
    if (blockRead)
        state_ = PadStateRecord::FromDeviceBlock(block, codes);
    // The slot byte is written even when the block read failed. For example, if slot 2 is read and
    // the block read fails, the old record now shows slot 2.
    state_.bytes[PadStateRecord::kSlotByte] = slot;
    return slot;
}

int MousePadLightingDevice::SendSettingsToSlot(int slot)
{
    return PrepareSettingsWriteToSlot(slot).RunHere();
}

DeviceWrite MousePadLightingDevice::PrepareSettingsWriteToSlot(int slot)
{
    // The block is made now from a copy of the state record, and it is captured by value.
    const std::array<uint8_t, PadStateRecord::kSize> block = State().ToDeviceBlock(ModeCodes());
    const uint16_t address = PadStateRecord::WriteAddress(static_cast<uint8_t>(slot));
    DeviceWrite write;
    write.transfer = [this, block, address]() -> int {
        if (!channel_.IsConnected())
            return kResultNoAnswer;
        std::lock_guard transfer(channel_.TransferLock());
        // All three steps run even after a failure, and FirstFailure returns the earliest result
        // that is not success.
        int result = channel_.BeginTransfer();
        result = FirstFailure(result, channel_.WriteSettings(block.data(), block.size(), address));
        return FirstFailure(result, channel_.EndTransfer());
    };
    return write;
}

void MousePadLightingDevice::ReadInfo()
{
    if (!channel_.IsConnected())
        return;
    // The read starts from the stored info, so a failed read leaves it unchanged. The results of
    // BeginTransfer and EndTransfer are ignored.
    std::array<uint8_t, CommandChannel::kDeviceInfoSize> info = DeviceInfo();
    channel_.BeginTransfer();
    const bool read = channel_.ReadDeviceInfo(info.data()) == kResultSuccess;
    channel_.EndTransfer();
    if (read)
        SetDeviceInfo(info);
}

void MousePadLightingDevice::SyncFromDevice()
{
    // ReadState returns a slot even when the device is not connected, so the owner is always told
    // one.
    const int slot = ReadState();
    if (DeviceOwner* owner = Owner())
        owner->SendOwnerMessage(message::kPadProfileSlot, slot, 0);
}

// --- preview -----------------------------------------------------------------------------------

void MousePadLightingDevice::PrepareZoneWave()
{
    // The count is bounded by both the zone count and the size of the level array. For example, 12
    // zones with 16 level entries checks 12 entries.
    const int entries = std::min(LightZoneCount(), kZoneLevelCount);
    for (int entry = 0; entry < entries; ++entry)
        if (WaveCell(entry) != 0)
            SetZoneLevel(entry, 255);
}

void MousePadLightingDevice::StartLightThread()
{
    // The host-light stream leaves from here, off the UI thread, and only when a step changed
    // the colours. With the picture off screen and nothing streamed the thread sleeps; while it
    // runs it wakes only for the ticks on which the preview can change.
    lightThread_.Start(
        [this](int ticks) {
            {
                std::lock_guard lock(previewMutex_);
                // The preview steps under its lock, and the host light is streamed after the lock
                // is released.
                preview_.Step(ticks);
            }
            StreamHostLight();
        },
        [this] { return PreviewIdle(*this) || !PreviewWanted(); },
        [this] {
            // Between the paced steps of a slow effect nothing changes: no wake-ups for them.
            std::lock_guard lock(previewMutex_);
            return preview_.TicksUntilChange();
        });
}

void MousePadLightingDevice::StopLightThread()
{
    lightThread_.Stop();
}

// --- notifications ---------------------------------------------------------------------------

NotificationLink* MousePadLightingDevice::LinkForKind(uint16_t kindCode)
{
    // The kind's own code reaches its own link; any other kind goes to the base's lookup.
    return kindCode == kind_ ? &notification_ : CBrevantoUSBDevice::LinkForKind(kindCode);
}

void MousePadLightingDevice::OnNotification(uint16_t kindCode, uint16_t usage)
{
    if (kindCode != kind_)
        return;
    Log("接收到自动添加设备的同步信息要求  TEST");
    // Every notification of this kind is logged, but only kSyncRequest schedules a read, and only
    // when there is a tab.
    if (usage != kSyncRequest)
        return;
    Log("接收到自动添加设备的同步信息要求");
    if (DeviceTabTimers* tab = Tab())
        tab->RequestStateRead(kSyncReadDelayMs);
}

} // namespace t47
