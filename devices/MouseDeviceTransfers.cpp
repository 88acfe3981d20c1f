// What the mouse reads from and writes to its firmware: device tables, state, settings block,
// key table, macro image and shoot image.

#include "devices/CBrevantoMouseDevice.h"

#include "profiles/AppFolders.h"
#include "profiles/JsonFileIO.h"
#include "profiles/MacroFile.h"
#include "profiles/MacroLibrary.h"
#include "profiles/RecoilFile.h"
#include "transport/MacroImage.h"

#include <algorithm>

namespace t47 {

// A mouse that is not behind a receiver counts as answering without a query. Behind the receiver,
// every call asks the link again, so each check costs one round trip.
bool CBrevantoMouseDevice::LinkAnswers()
{
    return !Channel().ReceiverMode() || Channel().QueryLink();
}

// Reads the information block into info and stores it as the device's info. It returns false,
// storing nothing, when the channel is closed, the link does not answer or the read fails. Each
// caller in this file takes the channel's transfer lock before calling it and then runs its write
// through RunTransfer.
bool CBrevantoMouseDevice::ReadInfoForTransfer(std::array<uint8_t, CommandChannel::kDeviceInfoSize>& info)
{
    CommandChannel& channel = Channel();
    if (!channel.IsConnected() || !LinkAnswers() || channel.ReadDeviceInfo(info.data()) != kResultSuccess)
        return false;
    SetDeviceInfo(info);
    return true;
}

// Wraps one write between BeginTransfer and EndTransfer under the transfer lock, checking the link
// before each of the three steps. The write can be any callable that returns a channel result. A
// failure at any step returns false at once, so EndTransfer is never sent after a failed begin or
// write.
template <typename Write> bool CBrevantoMouseDevice::RunTransfer(Write&& write)
{
    CommandChannel& channel = Channel();
    std::lock_guard transfer(channel.TransferLock());
    if (!LinkAnswers() || channel.BeginTransfer() != kResultSuccess)
        return false;
    if (!LinkAnswers() || write() != kResultSuccess)
        return false;
    return LinkAnswers() && channel.EndTransfer() == kResultSuccess;
}

// --- device tables and state ---------------------------------------------------------------------

void CBrevantoMouseDevice::BuildButtonMap()
{
    // Buttons keep the slots learned from a table that still held their factory codes: a
    // remapped button's slot holds another code now, maybe another button's.
    const std::filesystem::path file = LearnedKeySlots::PathIn(ProfileFolder());
    // Each call loads the learned slots afresh from the profile folder, so the map follows
    // whatever the file holds now.
    LearnedKeySlots learned = LearnedKeySlots::Load(file);
    buttonMap_ = ButtonMap::Build(deviceKeyTable_, tablesKeyCount_, learned);
    // The learned slots go back to disk only when UpdateLearned reports a change, so an unchanged
    // map costs no file write.
    if (UpdateLearned(learned, buttonMap_.Slots(), tablesKeyCount_))
        learned.Save(file);
}

void CBrevantoMouseDevice::ResetLearnedKeySlots()
{
    // With no table read there is nothing to relearn from, so the file is kept.
    if (!tablesRead_)
        return;
    std::error_code error;
    // The error_code overload reports a missing file instead of throwing, and its result is
    // ignored.
    std::filesystem::remove(LearnedKeySlots::PathIn(ProfileFolder()), error);
    BuildButtonMap();
}

// Loads the factory profile into memory and applies it, then sends settings, macros and the key
// table, in that order. Only the result of SendMacros is returned: 0 on success or when there is
// nothing to send, a positive over-capacity count, or kMacrosFailed. Failures of the settings and
// key-table writes do not reach the caller.
int CBrevantoMouseDevice::RestoreFactory()
{
    profile_.LoadProfile(profile_.GetDefaultProfilePath());
    ApplyProfile();
    SendSettings();
    const int macros = SendMacros();
    // The table holds the factory codes again: what was learned is learned afresh from it.
    if (SendCurrentKeyTable(0))
        ResetLearnedKeySlots();
    return macros;
}

void CBrevantoMouseDevice::ForgetTables()
{
    // All the table state is reset together, so tablesRead_ is never false beside a stale table or
    // map. PrepareKeyTableWrite refuses to write while tablesRead_ is false.
    tablesRead_ = false;
    tablesKeyCount_ = 0;
    deviceKeyTable_.fill(0);
    buttonMap_ = ButtonMap();
}

bool CBrevantoMouseDevice::ReadDeviceTables()
{
    CommandChannel& channel = Channel();
    if (!channel.IsConnected() || !LinkAnswers())
        return false;
    // Tables of an earlier read no longer stand for the mouse: a read that fails from here on
    // leaves none, so that no key table is built on them.
    ForgetTables();
    // A failure from here on leaves the transfer open, as the firmware expects nothing more.
    std::array<uint8_t, CommandChannel::kDeviceInfoSize> info{};
    if (channel.BeginTransfer() != kResultSuccess || channel.ReadDeviceInfo(info.data()) != kResultSuccess)
        return false;
    SetDeviceInfo(info);
    // The key count comes from this read's info block, and it sizes the key-table block at
    // kAssignmentSize bytes per key.
    const int keyCount = info[mouseinfo::kKeyCountByte];
    if (!channel.SetBlockSize(static_cast<uint16_t>(keyCount * mousekeys::kAssignmentSize)))
        return false;
    std::array<uint8_t, mousekeys::kKeyTableSize> table{};
    if (channel.ReadKeyTable(table.data()) != kResultSuccess)
        return false;
    deviceKeyTable_ = table;
    // The result of EndTransfer is not checked, because the table is already stored by this point.
    channel.EndTransfer();
    // The count and the flag are set only after the table is stored, so any earlier failure leaves
    // tablesRead_ false, as ForgetTables set it.
    tablesKeyCount_ = keyCount;
    tablesRead_ = true;
    BuildButtonMap();
    if (MousePageView* page = Page()) {
        const int highest = HighestStep();
        // Every stage gets the same range: the highest step, and highest × DpiStep. For example, a
        // highest step of 100 with a DpiStep of 50 gives 5000.
        for (int stage = 0; stage < kStageCount; ++stage)
            page->SetStageRange(stage, highest, highest * DpiStep());
    }
    return true;
}

bool CBrevantoMouseDevice::ReadState()
{
    CommandChannel& channel = Channel();
    {
        std::lock_guard lock(stateMutex_);
        // The previous state is taken before any read, so it is kept even when the read below
        // fails.
        previousState_ = state_;
    }
    channel.SetPreviewHold(false);
    if (channel.IsConnected()) {
        if (!LinkAnswers())
            return false;
        uint8_t slot = 0;
        std::array<uint8_t, mouseblock::kReadSize> raw{};
        // The active slot byte is read first because it chooses the address of the block: slot ×
        // kSlotStride. Either failure returns false with state_ and rawSettings_ unchanged.
        if (channel.ReadSettings(&slot, 1, mouseblock::kActiveSlotAddress) != kResultSuccess ||
            channel.ReadSettings(raw.data(), raw.size(),
                                 static_cast<uint16_t>(slot * mouseblock::kSlotStride)) != kResultSuccess)
            return false;
        std::lock_guard lock(stateMutex_);
        state_.slot = slot;
        rawSettings_ = raw;
        rawSettingsRead_ = true;
    } else {
        // With the channel closed, the last raw block that was read is applied again.
        std::lock_guard lock(stateMutex_);
        // Nothing read yet: applying an empty block would overwrite the profile's lighting.
        if (!rawSettingsRead_)
            return false;
    }
    // This runs outside the lock because ApplyStateBlock takes stateMutex_ itself.
    ApplyStateBlock();
    return true;
}

void CBrevantoMouseDevice::ApplyStateBlock()
{
    // The name lists are needed to map the light code back to a mode index.
    if (!namesLoaded_)
        LoadNameLists();
    MouseStateRecord state;
    uint8_t activeStage;
    {
        std::lock_guard lock(stateMutex_);
        // The reserved byte is cleared in the stored block itself, not only in the copy that is
        // parsed.
        rawSettings_[mouseblock::kReservedByte] = 0;
        const MouseSettingsBlock block = MouseSettingsBlock::Parse(rawSettings_);
        state_.mode = block.lightCode; // a code the device list does not know stays as it is
        // The code maps to the index of the first effect that carries it. For example, effects
        // with codes {3, 7, 7} turn code 7 into mode 1.
        for (size_t mode = 0; mode < names_.effects.size(); ++mode) {
            if (names_.effects[mode].code == block.lightCode) {
                state_.mode = static_cast<uint8_t>(mode);
                break;
            }
        }
        state_.brightness = block.brightness;
        // The speed is kSpeedComplement − byte, and a byte above the complement reads as 0. With
        // the complement of 4 noted in MakeSettingsBlock, byte 1 reads as speed 3.
        state_.speed = block.speedByte <= mouseblock::kSpeedComplement
                           ? static_cast<uint8_t>(mouseblock::kSpeedComplement - block.speedByte)
                           : 0;
        state_.multiColor = block.multiColor;
        state_.red = block.red;
        state_.green = block.green;
        state_.blue = block.blue;
        // A copy is taken under the lock so the light can be filled in below without holding it.
        state = state_;
        activeStage = block.activeStage;
    }
    LightSetting light = CurrentLight();
    light.mode = state.mode;
    light.brightness = state.brightness;
    light.speed = state.speed;
    light.multiColor = state.multiColor;
    light.red = state.red;
    light.green = state.green;
    light.blue = state.blue;
    CBrevantoUSBDevice::SetLight(light);
    // The active DPI stage goes only to the profile, which is saved together with the lighting.
    profile_.WriteActiveDpiStage(activeStage);
    profile_.WriteLightInfo(light);
    SaveProfile();
}

// --- settings block ---------------------------------------------------------------------------------

uint8_t CBrevantoMouseDevice::LightCodeOf(uint8_t mode) const
{
    // Custom modes have no firmware code of their own, so they are sent as the code of mode 0.
    if (mode >= mouseblock::kFirstCustomMode)
        mode = 0;
    // Without an effect table the firmware's codes are taken to be the mode numbers.
    return mode < names_.effects.size() ? static_cast<uint8_t>(names_.effects[mode].code) : mode;
}

MouseSettingsBlock CBrevantoMouseDevice::MakeSettingsBlock(int value, int flag, int screenWidth,
                                                           int screenHeight)
{
    if (!namesLoaded_)
        LoadNameLists();
    // The block is built from the profile, not from state_: stages, system settings, lighting and
    // corrections are all read afresh.
    const std::vector<DpiStage> stages = profile_.ReadDpiStages();
    const MouseSystemSettings settings = profile_.ReadMouseSystem();
    const LightSetting light = profile_.ReadLightInfo();
    const std::vector<CorrectEntry> corrections = profile_.ReadCorrectInfo();

    MouseSettingsBlock block;
    block.value = static_cast<uint8_t>(value);
    block.lightCode = LightCodeOf(light.mode);
    block.brightness = light.brightness;
    // The firmware holds 4 − speed whichever way the block travels.
    block.speedByte = static_cast<uint8_t>(mouseblock::kSpeedComplement -
                                           std::min<uint8_t>(light.speed, mouseblock::kSpeedComplement));
    block.direction = light.direction;
    block.multiColor = light.multiColor;
    block.red = light.red;
    block.green = light.green;
    block.blue = light.blue;
    block.reportRate = static_cast<uint8_t>(settings.reportRate);
    block.activeStage = static_cast<uint8_t>(profile_.GetActiveDpiStage());
    // At most as many stages as the block holds are copied. Extra profile stages are dropped, and
    // missing ones keep the block's defaults.
    std::copy_n(stages.begin(), std::min(stages.size(), block.stages.size()), block.stages.begin());
    block.flag = static_cast<uint8_t>(flag);
    block.screenWidth = static_cast<uint16_t>(screenWidth);
    block.screenHeight = static_cast<uint16_t>(screenHeight);
    // Only the first entry with a nonzero select is used. With none selected, the block keeps its
    // default correction values.
    const auto selected = std::find_if(corrections.begin(), corrections.end(),
                                       [](const CorrectEntry& entry) { return entry.select != 0; });
    if (selected != corrections.end()) {
        block.correctMinSq = selected->minSq;
        block.correctPixThresh = selected->pixThresh;
    }
    return block;
}

bool CBrevantoMouseDevice::SendSettings(int slot, int value, int flag, int screenWidth, int screenHeight)
{
    // Runs the prepared write on the calling thread and reduces its result to success or failure.
    return PrepareSettingsWrite(slot, value, flag, screenWidth, screenHeight).RunHere() == kResultSuccess;
}

DeviceWrite CBrevantoMouseDevice::PrepareSettingsWrite(int slot, int value, int flag, int screenWidth,
                                                       int screenHeight)
{
    // The bytes are serialised now and captured by value, so later profile changes do not alter a
    // write that is already prepared. The address is slot × kSlotStride, so slot 0 writes at
    // address 0.
    const auto bytes = MakeSettingsBlock(value, flag, screenWidth, screenHeight).Serialise();
    const auto address = static_cast<uint16_t>(slot * mouseblock::kSlotStride);
    DeviceWrite write;
    write.transfer = [this, bytes, address]() -> int {
        if (!Channel().IsConnected())
            return kResultNoAnswer;
        return RunTransfer([&] { return Channel().WriteSettings(bytes.data(), bytes.size(), address); })
                   ? kResultSuccess
                   : kResultNoAnswer;
    };
    return write;
}

int CBrevantoMouseDevice::SendSettings()
{
    return PrepareSettingsWrite().RunHere();
}

DeviceWrite CBrevantoMouseDevice::PrepareSettingsWrite()
{
    // The defaults are slot 0, value 0, flag 1 and the stored screen size.
    return PrepareSettingsWrite(0, 0, 1, screenWidth_, screenHeight_);
}

// --- key table and macros ----------------------------------------------------------------------------

std::vector<int> CBrevantoMouseDevice::CollectUsedMacroIndices()
{
    const int macroCount = MacroLibrary::Load(MacroListPath()).Count();
    // The whole key table is built here, but only its list of macro indices is kept.
    return BuildMouseKeyTable(deviceKeyTable_, buttonMap_, keyList_, macroCount).macros;
}

std::vector<std::string> CBrevantoMouseDevice::CollectUsedMacros()
{
    const std::vector<MacroInfo> macros = MacroLibrary::Load(MacroListPath()).Macros();
    std::vector<std::string> guids;
    // The indices are turned into the library's guids, in the order that BuildMouseKeyTable lists
    // them.
    for (int index :
         BuildMouseKeyTable(deviceKeyTable_, buttonMap_, keyList_, static_cast<int>(macros.size())).macros)
        guids.push_back(macros[static_cast<size_t>(index)].guid);
    return guids;
}

bool CBrevantoMouseDevice::SendKeyTable(int table, const std::vector<KeyAssignmentEntry>& keyList)
{
    return PrepareKeyTableWrite(table, keyList).RunHere() == kResultSuccess;
}

DeviceWrite CBrevantoMouseDevice::PrepareKeyTableWrite(int table, const std::vector<KeyAssignmentEntry>& keyList)
{
    // Without the table read at attach every button would be unknown and the device's whole
    // table would be overwritten with zeros; a mouse reporting another key count is not the one
    // whose table was read.
    const bool tablesRead = tablesRead_;
    const int keyCount = tablesKeyCount_;
    const int macroCount = MacroLibrary::Load(MacroListPath()).Count();
    // The bytes are built now from the current device table and button map; the transfer only
    // checks and sends them.
    const auto bytes = BuildMouseKeyTable(deviceKeyTable_, buttonMap_, keyList, macroCount).bytes;
    DeviceWrite write;
    write.transfer = [this, tablesRead, keyCount, bytes, table]() -> int {
        CommandChannel& channel = Channel();
        // The info read and the key-count check happen under the same lock as the write, so the
        // mouse checked is the one written to.
        std::lock_guard transfer(channel.TransferLock());
        std::array<uint8_t, CommandChannel::kDeviceInfoSize> info{};
        if (!ReadInfoForTransfer(info))
            return kResultNoAnswer;
        // If no tables were read, or the key count differs from the one read at attach, the write
        // is refused and the device is not touched.
        if (!tablesRead || info[mouseinfo::kKeyCountByte] != keyCount)
            return kResultNoAnswer;
        return RunTransfer([&] { return channel.WriteKeyTable(bytes.data(), table); }) ? kResultSuccess
                                                                                       : kResultNoAnswer;
    };
    // The mouse holds this table now; the next one starts from it.
    write.finished = [this, bytes](int result) {
        if (result == kResultSuccess)
            deviceKeyTable_ = bytes;
    };
    return write;
}

DeviceWrite CBrevantoMouseDevice::PrepareKeyTableWrite()
{
    return PrepareKeyTableWrite(0, keyList_);
}

bool CBrevantoMouseDevice::SendCurrentKeyTable(int table)
{
    return SendKeyTable(table, keyList_);
}

int CBrevantoMouseDevice::SendKeyTable()
{
    // The int form of the bool send: kResultSuccess or kResultNoAnswer.
    return SendKeyTable(0, keyList_) ? kResultSuccess : kResultNoAnswer;
}

int CBrevantoMouseDevice::SendCurrentKeyTable()
{
    return SendKeyTable();
}

int CBrevantoMouseDevice::SendMacros(const std::vector<int>& macros)
{
    return PrepareMacroWrite(macros).RunHere();
}

DeviceWrite CBrevantoMouseDevice::PrepareMacroWrite(const std::vector<int>& macros)
{
    const std::vector<MacroInfo> library = MacroLibrary::Load(MacroListPath()).Macros();
    // An empty library or an empty index list sends nothing. The transfer still reads the info, so
    // an absent mouse still reports kMacrosFailed.
    const bool nothingToSend = library.empty() || macros.empty();
    std::vector<uint8_t> image;
    if (!nothingToSend) {
        std::vector<MacroEvents> events;
        for (int index : macros) {
            // A position the list no longer holds keeps its place, as a macro without events.
            const bool known = index >= 0 && static_cast<size_t>(index) < library.size();
            events.push_back(known ? ReadMacroEvents(MacroLibrary::MacroFilePath(
                                         ProfileFolder(), library[static_cast<size_t>(index)].guid))
                                   : MacroEvents{});
        }
        // The image keeps the order of the indices given. For example, {4, 1} puts macro 4 first.
        image = BuildMacroImage(events);
    }
    DeviceWrite write;
    write.transfer = [this, nothingToSend, image = std::move(image)]() -> int {
        CommandChannel& channel = Channel();
        std::lock_guard transfer(channel.TransferLock());
        std::array<uint8_t, CommandChannel::kDeviceInfoSize> info{};
        if (!ReadInfoForTransfer(info))
            return kMacrosFailed;
        if (nothingToSend)
            return 0;
        // The image is checked against the capacity before any write, and an image that is over
        // capacity is not sent at all.
        if (const int over = MacroEventsOverCapacity(image.size(), MacroCapacity()); over > 0)
            return over;
        return RunTransfer([&] { return channel.WriteMacroImage(image.data(), image.size()); }) ? 0
                                                                                                : kMacrosFailed;
    };
    return write;
}

int CBrevantoMouseDevice::SendMacros()
{
    return PrepareMacroWrite().RunHere();
}

DeviceWrite CBrevantoMouseDevice::PrepareMacroWrite()
{
    // Sends exactly the macros that the current key list uses, as listed by the key-table build.
    return PrepareMacroWrite(CollectUsedMacroIndices());
}

bool CBrevantoMouseDevice::SendShootImage()
{
    return PrepareShootWrite().RunHere() == kResultSuccess;
}

DeviceWrite CBrevantoMouseDevice::PrepareShootWrite()
{
    std::vector<MacroEvents> weapons;
    // The weapons are read in order, one event list each, into one image built at preparation
    // time.
    for (int weapon = 0; weapon < RecoilFile::kWeaponCount; ++weapon) {
        Json::Value document = readjsonFile(RecoilFile::PathIn(ProfileFolder(), weapon));
        // An unreadable recoil file stands for its factory copy, as the recoil panel restores it.
        if (!document.isObject())
            document = readjsonFile(RecoilFile::PathIn(DefaultDataFolder(), weapon));
        weapons.push_back(MacroEventsFromJson(document));
    }
    DeviceWrite write;
    write.transfer = [this, image = BuildMacroImage(weapons)]() -> int {
        CommandChannel& channel = Channel();
        std::lock_guard transfer(channel.TransferLock());
        std::array<uint8_t, CommandChannel::kDeviceInfoSize> info{};
        if (!ReadInfoForTransfer(info))
            return kResultNoAnswer;
        return RunTransfer([&] { return channel.WriteShootImage(image.data(), image.size()); }) ? kResultSuccess
                                                                                                : kResultNoAnswer;
    };
    return write;
}

} // namespace t47
