#pragma once
// The model of a connected mouse. It owns the mouse's profile document and translates between it
// and the firmware: DPI stages, report rate, lighting and the selected correction entry become one
// settings block; the button assignments the device key table; the macros the buttons use a macro
// image and the four recoil files a shoot image. Reading back, the settings block gives the
// lighting and the DPI stage the mouse runs. It reacts to the mouse's own reports (profile and DPI
// stage changed with the mouse's buttons, sync requests) and runs the preview's light thread.
//
// It reaches its page only through MousePageView (found behind the page view page creation
// gives it); the main window calls the On… operations for the page's control events. Everything
// but OnNotification runs on the UI thread.

#include "devices/CBrevantoUSBDevice.h"
#include "lighting/LightThread.h"
#include "devices/MouseButtonMap.h"
#include "lighting/MouseLightPreview.h"
#include "devices/MousePageView.h"
#include "devices/MouseSettingsBlock.h"
#include "profiles/CMouseProfiledata.h"

#include <array>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace t47 {

class Dispatcher;

class CBrevantoMouseDevice : public CBrevantoUSBDevice
{
  public:
    static constexpr int kStageCount = mouseblock::kStageCount;
    static constexpr int kReportRateCount = 5;
    /// Notification values: the device asks for a state read; the high byte of a report of the
    /// mouse's own buttons (0x10 0b: profile slot b; 0x11 ab: DPI stage a in slot b).
    static constexpr uint16_t kSyncRequest = 0x0401;
    static constexpr uint8_t kProfileReport = 0x10;
    static constexpr uint8_t kStageReport = 0x11;
    /// SendMacros: the transfer failed or the link stopped answering.
    static constexpr int kMacrosFailed = -1;

    explicit CBrevantoMouseDevice(HidBackend& backend);
    ~CBrevantoMouseDevice() override;

    const char* GetClass() const override { return "BrevantoMouseDevice"; }

    // --- operations of every device ---------------------------------------------------------
    void InitPage() override;
    int LoadLightState() override;
    /// Paints the picture LEDs and the logo from the preview colours; the mouse is not streamed.
    int PaintPreview() override;
    /// The mouse runs its effects itself: the preview only draws the picture.
    bool StreamsHostLight() const override { return false; }
    int StreamHostLight() override { return 0; }
    /// First contact: device tables, profile, page, light thread.
    void Attach() override;
    /// Reads the state back; the page is refreshed when it was read.
    void SyncFromDevice() override;
    bool IsWirelessReady() override;
    int ReloadProfile() override;
    void RefreshPanel() override;
    void PruneMacroAssignments() override;
    void ApplyProfile() override;
    /// The Guids of the macros the buttons use, in the order of CollectUsedMacroIndices.
    std::vector<std::string> CollectUsedMacros() override;
    /// SendKeyTable(0, working key list); 1 when written, 0 when not.
    int SendKeyTable() override;
    int SendCurrentKeyTable() override;
    /// SendMacros(CollectUsedMacroIndices()).
    int SendMacros() override;
    /// SendSettings(0, 0, 1, screen size); 1 when written, 0 when not.
    int SendSettings() override;
    DeviceWrite PrepareSettingsWrite() override;
    DeviceWrite PrepareMacroWrite() override;
    DeviceWrite PrepareKeyTableWrite() override;
    void LoadNameLists() override;
    void ShowFunctionPage(int functionType) override;
    void LoadProfileFiles() override;
    std::filesystem::path GetProfileFilePath() const override;
    void SaveProfile() override;
    void SetProfileIndex(int index) override;
    void SetLight(const LightSetting& setting) override;
    void SelectKey(int keyIndex) override;
    /// On a notification thread: 0x0401 asks the tab for a state read; on the receiver's link a
    /// higher value is a report of the mouse's buttons (OnDeviceReport, finished on the UI thread).
    void OnNotification(uint16_t kindCode, uint16_t usage) override;

    // --- mouse operations ---------------------------------------------------------------------
    /// Binds picture LEDs, logo and panels of the page, then shows the first settings tab.
    void BindPageControls();
    LightSetting GetLightSetting() const { return CurrentLight(); }

    /// Information block, key table, button map and the DPI controls' ranges. False when a step
    /// failed (the later steps are not done).
    bool ReadDeviceTables();
    /// Reads the active slot and its settings block, updates the state, the lighting and the
    /// profile's active stage and lighting (saved). False when the link or a read failed; with the
    /// channel closed the block last read is applied again.
    bool ReadState();
    bool SendSettings(int slot, int value, int flag, int screenWidth, int screenHeight);
    DeviceWrite PrepareSettingsWrite(int slot, int value, int flag, int screenWidth, int screenHeight);
    /// The key table write of `keyList` as the tables stand now (see SendKeyTable).
    DeviceWrite PrepareKeyTableWrite(int table, const std::vector<KeyAssignmentEntry>& keyList);
    /// Writes the key table built from `keyList`; `table` is the key table's base (only 0 is
    /// accepted by the device). False when the tables were never read or a command failed.
    bool SendKeyTable(int table, const std::vector<KeyAssignmentEntry>& keyList);
    bool SendCurrentKeyTable(int table);
    /// Positions in "macro.config" of the macros the mapped buttons use, in order of first use.
    std::vector<int> CollectUsedMacroIndices();
    /// Sends the macro image of the listed macros. 0 when sent or when there is nothing to send;
    /// a positive number of events to remove when the image exceeds the device's macro memory
    /// (nothing sent); kMacrosFailed when the link did not answer or a command failed.
    int SendMacros(const std::vector<int>& macros);
    /// The macro image of the listed macros as the files stand now; its transfer's result is
    /// SendMacros'.
    DeviceWrite PrepareMacroWrite(const std::vector<int>& macros);
    /// Sends the four recoil files as the shoot image; true when written.
    bool SendShootImage();
    /// The shoot image of the four recoil files as they stand now; 1 when written.
    DeviceWrite PrepareShootWrite();
    /// Applies a report of the mouse's buttons and refreshes the page (UI thread).
    void OnDeviceReport(uint16_t value);
    /// Forgets the learned button slots and learns them from the table the mouse holds now.
    void ResetLearnedKeySlots();
    /// "Restore factory": the factory profile (saved and shown), written whole to the mouse; once
    /// its key table is written the button slots are learned afresh. The result of SendMacros.
    int RestoreFactory() override;

    // --- working copies (the setters write them into the profile) ------------------------------
    std::vector<DpiStage> GetStages() const { return stages_; }
    void SetStages(const std::vector<DpiStage>& stages);
    MouseSystemSettings GetMouseSettings() const { return settings_; }
    void SetMouseSettings(const MouseSystemSettings& settings);
    std::vector<KeyAssignmentEntry> GetKeyList() const { return keyList_; }
    void SetKeyList(const std::vector<KeyAssignmentEntry>& keyList);
    /// Replaces the entry of the current key; nothing happens when there is none.
    void SetCurrentKeyEntry(const KeyAssignmentEntry& entry);

    // --- page operations --------------------------------------------------------------------
    void SelectSettingsTab(int index);
    /// Shows a stage row on or off.
    void SetStageRow(int stage, bool on);
    /// Locks the only stage left on; turns the current stage on when the profile has none on.
    void KeepOneStageOn();
    bool AnyOtherStageOn(int stage) const;
    bool IsStageChecked(int stage) const;
    void ShowStage(int stage, int steps);
    int StageSliderValue(int stage) const;
    /// The DPI typed into the stage's edit, raised to the device's lowest DPI.
    int StageEditValue(int stage) const;
    void ShowReportRate(int index);
    void UpdateLogoTip();

    // --- control events of the page (the main window routes them here) -----------------------
    void OnStageSliderChanged(int stage);     ///< "valuechanged" of "DPI_slider_"N
    void OnStageSliderMoving(int stage);      ///< "movevaluechanged" of "DPI_slider_"N
    void OnStageEditDone(int stage);          ///< "killfocus" of "DPI_edit_"N
    void OnStageCheckChanged(int stage);      ///< "selectchanged" of "DPI_enable_check_"N
    void OnReportRateSelected(int index);     ///< "selectchanged" of "polling_rate_option_"N
    void OnPointerSpeedChanged();             ///< "pointer_speed_slider"
    void OnPointerPrecisionChanged();         ///< "pointer_precision_check"
    void OnScrollSpeedChanged();              ///< "scroll_speed_slider"
    void OnScrollPageChanged();               ///< "scrolls_page_check"
    void OnDoubleClickChanged();              ///< "double_click_slider"
    void OnSettingsOptionSelected(int index); ///< "mouse_device_seting_option_"N

    // --- configuration ------------------------------------------------------------------------
    /// The primary display's size, sent in every settings block.
    void SetScreenSize(int width, int height);
    /// Where reports of the mouse's buttons are finished (the UI thread's dispatcher).
    void SetDispatcher(Dispatcher* dispatcher) { dispatcher_ = dispatcher; }
    /// The folder of the profiles and side files; by default the user's "mouse" folder.
    void SetProfileFolder(std::filesystem::path folder) { profileFolder_ = std::move(folder); }
    std::filesystem::path ProfileFolder() const;
    void SetLogoLedIndex(int index) { logoLedIndex_ = index; }

    // --- state ----------------------------------------------------------------------------------
    CMouseProfiledata& Profile() { return profile_; }
    MouseStateRecord State() const;
    MouseStateRecord PreviousState() const;
    std::array<uint8_t, mouseblock::kReadSize> RawSettings() const;
    const ButtonMap& Buttons() const { return buttonMap_; }
    const std::array<uint8_t, mousekeys::kKeyTableSize>& DeviceKeyTable() const { return deviceKeyTable_; }
    const MouseNameLists& NameLists() const { return names_; }
    bool LightThreadRunning() const { return lightThread_.Running(); }

    // --- information block ----------------------------------------------------------------------
    int KeyCount() const;
    int DpiStep() const;
    int HighestStep() const;
    int LowestDpi() const;
    size_t MacroCapacity() const;

  private:
    MousePageView* Page() const { return mousePage_; }
    bool ValidStage(int stage) const { return stage >= 0 && stage < kStageCount; }
    /// In receiver mode the device behind the receiver must answer the link query.
    bool LinkAnswers();
    /// Before a transfer (on whichever thread runs it): the link answers and the information
    /// block is read afresh and kept. False when either failed.
    bool ReadInfoForTransfer(std::array<uint8_t, CommandChannel::kDeviceInfoSize>& info);
    /// Begin, write, end, each after the link check. True when every step succeeded.
    template <typename Write> bool RunTransfer(Write&& write);
    MouseSettingsBlock MakeSettingsBlock(int value, int flag, int screenWidth, int screenHeight);
    uint8_t LightCodeOf(uint8_t mode) const;
    std::filesystem::path MacroListPath() const;
    std::filesystem::path LightLibraryPath() const;
    void ApplyStateBlock();
    void ApplyStageSteps(int stage, int steps);
    void ExtendStages(int stage);
    int ClampSteps(int steps) const;
    void SaveAndSend();
    /// State part of a button report; true when the value is one.
    bool ApplyDeviceReport(uint16_t value);
    void FinishDeviceReport(uint16_t value);
    void StartLightThread();
    void StopWorkerThreads() override;
    void ForgetTables();
    /// The button map from the table last read and the slots learned before (side file).
    void BuildButtonMap();

    CMouseProfiledata profile_;
    std::filesystem::path profileFolder_;
    MousePageView* mousePage_ = nullptr;
    Dispatcher* dispatcher_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); // for calls posted from threads

    std::array<uint8_t, mousekeys::kKeyTableSize> deviceKeyTable_{};
    ButtonMap buttonMap_;
    bool tablesRead_ = false;
    int tablesKeyCount_ = 0; ///< the key count the tables were read with

    mutable std::mutex stateMutex_; // the state records and the raw block (notification thread)
    MouseStateRecord state_;
    MouseStateRecord previousState_;
    std::array<uint8_t, mouseblock::kReadSize> rawSettings_{};
    bool rawSettingsRead_ = false;

    std::vector<KeyAssignmentEntry> keyList_;
    std::vector<DpiStage> stages_;
    MouseSystemSettings settings_;
    MouseNameLists names_;
    bool namesLoaded_ = false;

    std::vector<bool> pictureLeds_;
    bool hasLogo_ = false;
    int logoLedIndex_ = -1;
    int screenWidth_ = 0;
    int screenHeight_ = 0;

    std::mutex previewMutex_; // the preview's steppers: the light thread and LoadLightState
    MouseLightPreview preview_{*this};
    LightThread lightThread_;
};

} // namespace t47
