#pragma once
// The mechanical keyboard: translates between its profile document and its firmware. The key
// list becomes the device key table (each catalogue key written at the slot the keyboard keeps it
// in), the macros keys play become the macro image, the lighting and options become the 26-byte
// settings block and custom per-key lighting becomes an on/off mask. In the other direction it
// reads the keyboard's tables and current settings into the profile. It owns the light thread of
// its picture and answers the keyboard's requests to be read again.

#include "devices/CBrevantoUSBDevice.h"
#include "lighting/KeyboardLightPreview.h"
#include "devices/KeyboardOptions.h"
#include "devices/KeyboardPageView.h"
#include "devices/KeyboardSettingsBlock.h"
#include "lighting/LightThread.h"
#include "profiles/CKeyboardProfiledata.h"
#include "profiles/MacroLibrary.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace t47 {

/// The keyboard state record: the active slot and the lighting the keyboard runs.
namespace kbstate {
constexpr size_t kSize = 23;
constexpr size_t kActiveSlot = 0;
constexpr size_t kMode = 1;
constexpr size_t kBrightness = 2;
constexpr size_t kSpeed = 3;
constexpr size_t kDirection = 4;
constexpr size_t kMultiColour = 5;
constexpr size_t kRed = 6;
constexpr size_t kGreen = 7;
constexpr size_t kBlue = 8;
constexpr size_t kZoneMode = 21;
constexpr size_t kCustomGroup = 22;
} // namespace kbstate
using KeyboardStateRecord = std::array<uint8_t, kbstate::kSize>;

class CBrevantoKeyboardDevice : public CBrevantoUSBDevice
{
  public:
    static constexpr int kKind = 1;
    static constexpr int kReceiverKind = 9;
    static constexpr uint16_t kSyncProfileUsage = 0x0401; ///< the keyboard switched its on-board profile
    static constexpr uint16_t kSyncLightUsage = 0x0402;   ///< the keyboard changed its lighting
    static constexpr uint8_t kCustomLightMode = 21;       ///< per-key lighting from custom groups
    static constexpr int kLightingLockedKey = 110;        ///< key button only offered on the key page
    static constexpr int kFailedMaskPauseMs = 200;
    static constexpr int kMacroWriteFailed = -1;

    explicit CBrevantoKeyboardDevice(HidBackend& backend);
    ~CBrevantoKeyboardDevice() override;

    const char* GetClass() const override { return "BrevantoKeyboardDevice"; }

    /// The keyboard page; it also serves as the device page of the base.
    void SetKeyboardPage(KeyboardPageView* page);
    KeyboardPageView* KeyboardPage() const { return keyboardPage_; }
    /// The picture's animation, read-only (tools and tests look at what it draws from).
    const KeyboardLightPreview& Preview() const { return preview_; }

    // --- operations of every device kind ----------------------------------------------------
    void InitPage() override;
    /// Light setting, audio light setting, zone lights and custom effect from the profile. 1.
    int LoadLightState() override;
    /// Paints the picture while host lighting is on; the keyboard runs its effects itself, so
    /// nothing is streamed.
    int PaintPreview() override;
    bool StreamsHostLight() const override { return false; }
    int StreamHostLight() override { return 0; }
    /// First contact: tables, profile, current state, panel, then the light thread.
    void Attach() override;
    void SyncFromDevice() override;
    bool IsWirelessReady() override;
    int ReloadProfile() override;
    void RefreshPanel() override;
    /// Keys playing a macro that no longer exists get their default assignment back.
    void PruneMacroAssignments() override;
    /// Factory reset of the current profile (saved) and the panel.
    void ApplyProfile() override;
    /// The "Guid"s of the macros keys play, in macro-image order.
    std::vector<std::string> CollectUsedMacros() override;
    int SendKeyTable() override { return SendCurrentKeyTable(0); }
    int SendCurrentKeyTable() override { return SendCurrentKeyTable(0); }
    /// The macro image of the macros keys play (see SendMacros(list)).
    int SendMacros() override { return SendMacros(CollectUsedMacroNumbers()); }
    /// The settings block of on-board slot 0.
    int SendSettings() override { return SendSettings(0, 0); }
    DeviceWrite PrepareSettingsWrite() override { return PrepareSettingsWrite(0, 0); }
    DeviceWrite PrepareMacroWrite() override { return PrepareMacroWrite(CollectUsedMacroNumbers()); }
    DeviceWrite PrepareKeyTableWrite() override { return PrepareKeyTableWrite(0, keyList_); }
    void LoadNameLists() override;
    void ShowFunctionPage(int functionType) override;
    void LoadProfileFiles() override;
    std::filesystem::path GetProfileFilePath() const override { return profile_.GetProfilePath(); }
    void SaveProfile() override { profile_.Save(); }
    void SetProfileIndex(int index) override;
    void SetLight(const LightSetting& setting) override;
    void SetAudioLight(const AudioLightValues& values) override;
    void SelectKey(int keyIndex) override;
    void OnNotification(uint16_t kindCode, uint16_t usage) override;
    /// Audio data from the light recorder, for the audio-reactive preview modes.
    void OnAudioSpectrum(const std::vector<uint32_t>& levels) override;
    void OnAudioInfo(const std::array<int, 6>& values) override;

    // --- keyboard operations ----------------------------------------------------------------
    void BindPageControls();
    LightSetting GetLightSetting() const { return CurrentLight(); }

    /// Reads the information block, the key table and the key-to-LED map, then BuildKeyMaps. A
    /// key count whose table does not fit a transfer (above 170) or a failed read leaves the
    /// keyboard without key maps: its keys are then never written. Result of the channel.
    int ReadDeviceTables();
    /// The key map and LED map from the tables last read and the slots learned before (kept in
    /// the device folder's side file, which learns the slots of keys found anew).
    void BuildKeyMaps();
    /// Forgets the learned slots and learns them from the table the keyboard holds now.
    void ResetLearnedKeySlots();
    /// "Restore factory": the factory profile (saved and shown), written whole to the keyboard;
    /// once its key table is written the slots are learned afresh. The result of SendMacros.
    int RestoreFactory() override;
    /// Reads the active on-board slot and its settings block into the profile (saved). 1 when
    /// read; a failed or impossible read changes nothing and returns the channel's result.
    int ReadState(int* activeSlot = nullptr);

    /// The macro numbers keys play, in the order of first use.
    std::vector<int> CollectUsedMacroNumbers();
    /// Writes the key table built from `keys` (macro numbers renumbered to image positions, keys
    /// on missing macros sent with their default). 0 while disconnected, before the keyboard's
    /// tables were read or when it reports another key count than then; otherwise the channel's
    /// result.
    int SendKeyTable(int tableNumber, std::vector<KeyAssignmentEntry> keys);
    DeviceWrite PrepareKeyTableWrite(int tableNumber, const std::vector<KeyAssignmentEntry>& keys);
    int SendCurrentKeyTable(int tableNumber);
    /// Writes the macro image of the listed macros. 0 when sent or when there is nothing to send
    /// (also while disconnected); a positive count of events to remove when it does not fit (nothing
    /// sent); kMacroWriteFailed when the transfer fails.
    int SendMacros(const std::vector<int>& macroNumbers);
    DeviceWrite PrepareMacroWrite(const std::vector<int>& macroNumbers);
    /// Writes the settings block from the profile at on-board slot `slot`, `value` in byte 0.
    int SendSettings(int slot, uint8_t value);
    DeviceWrite PrepareSettingsWrite(int slot, uint8_t value);

    /// The keyboard settings as three words of two 16-bit values each.
    KeyboardSettingsWords GetKeyboardSettings() const { return PackKeyboardSettings(settings_); }
    /// Takes the settings and writes them into the profile (not saved).
    void SetKeyboardSettings(const KeyboardSettingsWords& words);
    /// A changed option control: stored, saved and, for the options the keyboard holds, sent.
    /// 1, or the result of the send.
    int ApplyKeyboardOption(KeyboardOption option, int value);
    /// Repeat rate and repeat delay back to the factory profile's values (stored and saved; the
    /// keyboard holds neither, so nothing is sent).
    void ResetKeyRepeat();
    KeyboardSystemSettings KeyboardSettings() const { return settings_; }

    /// The working key list (the profile's "KeyList" as edited).
    const std::vector<KeyAssignmentEntry>& KeyList() const { return keyList_; }
    /// Replaces the working key list and writes it into the profile (not saved).
    void SetKeyList(std::vector<KeyAssignmentEntry> keys);

    // --- custom per-key lighting ----------------------------------------------------------
    /// The lighting panel shows `group`; the profile takes it as its custom group.
    void SelectCustomGroup(int group);
    /// The profile's custom group becomes the preview colours and the keyboard's mask.
    void LoadCustomGroup();
    /// Every key lit (white) or unlit (black); saved into the group the panel has selected.
    void SetAllCustomKeys(bool lit);
    /// In custom mode, key `key` takes the setting's colour.
    void PaintCustomKey(int key);
    /// In custom mode, the keys take the setting's colour: stored and sent once for all of them.
    void PaintCustomKeys(const std::vector<int>& keys);
    /// The colours of the custom group being edited: what is stored and what the mask is built
    /// from. The picture shows them, but a frame of the previous mode may briefly paint over it.
    std::vector<LightColor> CustomKeyColours() const;
    /// In custom mode, sends which keys are lit. The channel's result; 0 outside custom mode.
    int SendKeyLightMask();

    // --- preview --------------------------------------------------------------------------
    void StartLightThread();
    void StopLightThread();
    void StopWorkerThreads() override;
    bool LightThreadRunning() const { return lightThread_.Running(); }
    /// Resets the preview's working state (a new light mode starts from its beginning). Runs on
    /// the light thread while it runs, since the state is the thread's.
    virtual void PreviewMode0();

    // --- state ----------------------------------------------------------------------------
    CKeyboardProfiledata& Profile() { return profile_; }
    KeyboardStateRecord StateRecord() const;
    const KeyboardNameLists& NameLists() const { return nameLists_; }
    const std::map<int, int>& KeyMap() const { return keyMap_; }
    const std::map<int, int>& LedMap() const { return ledMap_; }
    bool DeviceTablesRead() const { return tablesRead_; }
    /// The pause after a failed mask send; tests replace it.
    void SetSleep(std::function<void(int ms)> sleep) { sleep_ = std::move(sleep); }

  private:
    /// Connected, and on the receiver link only while the keyboard answers behind it.
    bool LinkReady();
    /// BeginTransfer, `write`, EndTransfer: the first failing result, else 1.
    int Bracketed(const std::function<int()>& write);
    int ReadTables();
    void ForgetTables();
    std::filesystem::path Folder() const;
    std::vector<MacroInfo> Macros() const;
    /// The firmware codes of the light modes, from the shipped effect table.
    std::vector<int> LightModeCodes() const;
    /// A new mode restarts the preview; custom mode also brings its group in.
    void RestartPreview();
    void FollowLightState(uint8_t previousMode, uint8_t previousGroup);
    void ShowCustomGroupState(uint8_t group);
    void SetCustomKeyColours(std::vector<LightColor> colours);
    /// On the light thread, in custom mode: the picture shows the group's colours again, whatever
    /// a frame of the previous mode drew over them after they were loaded.
    void RestoreCustomColours();
    /// The preview colours into the group the lighting panel has selected (saved); false when none is.
    bool StoreCustomColours();
    void StepPreview(int ticks);

    CKeyboardProfiledata profile_;
    KeyboardPageView* keyboardPage_ = nullptr;
    std::vector<KeyAssignmentEntry> keyList_;
    KeyboardSystemSettings settings_;
    AudioLightSetting audioLight_;
    KeyboardNameLists nameLists_;

    // The keyboard's tables as read at first contact, and the key count they were read with.
    std::vector<uint8_t> keyTableMirror_;
    std::vector<uint8_t> ledMirror_;
    int tablesKeyCount_ = 0;
    bool tablesRead_ = false;

    mutable std::mutex stateMutex_; // the state records, read by the light thread
    KeyboardStateRecord state_{};
    KeyboardStateRecord previousState_{};
    KeyboardSettingsBlock lastBlock_{};

    KeyboardLightPreview preview_{*this}; // declared before the thread that steps it
    LightThread lightThread_;
    std::atomic<bool> previewRestart_{false}; // a new mode waits for the light thread to reset
    mutable std::mutex customMutex_;          // the custom colours: UI thread writes, light thread reads
    std::vector<LightColor> customColours_;
    std::function<void(int)> sleep_;
};

} // namespace t47
