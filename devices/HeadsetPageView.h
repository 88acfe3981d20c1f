#pragma once
// What the headset sees of its page beyond the pad's: the equaliser and microphone panel
// ("Voice6533ControlItem"), the voice changer panel ("MagicControlItem") and the 7.1 surround
// panel ("VirtualControlItem"). The panels hold no
// settings; the headset fills them and reads the control that raised an event. Every call comes
// from the UI thread; selections made here never raise events.

#include "devices/MousePadPageView.h"

#include <string>

namespace t47 {

/// The equaliser and microphone panel.
class HeadsetEqualiserView
{
  public:
    virtual ~HeadsetEqualiserView() = default;
    virtual void SetDeviceKind(int kind) = 0;
    /// Selects option "6533_eq_option_"`type` (1–13) alone; other types select none.
    virtual void ShowEqType(int type) = 0;
    /// "custom_eq_option_layout" enabled or disabled.
    virtual void EnableCustomArea(bool on) = 0;
    /// "6533_eq_hz_slider_"`band` (0–9); the getter answers −1 when the slider is absent.
    virtual void SetBandSlider(int band, int value) = 0;
    virtual int GetBandSlider(int band) const = 0;
    virtual void SetMicInOption(bool on) = 0;   ///< "6533_MicIn_option": microphone on
    virtual void SetMonitorOption(bool on) = 0; ///< "6533_MicMoniter_option": monitoring on
    virtual void SetMicInLevel(int level) = 0;  ///< "6533_MicIn_slider", 0–100
    virtual int GetMicInLevel() const = 0;
    virtual void SetMonitorLevel(int level) = 0; ///< "6533_MicMoniter_slider", 0–100
    virtual int GetMonitorLevel() const = 0;
    /// "custom_eq_name_combo": the names of the custom equalisers.
    virtual void ClearCustomNames() = 0;
    virtual void AddCustomName(const std::string& name) = 0;
    /// Selects a custom equaliser (−1: none) and clears the name box.
    virtual void SelectCustom(int index) = 0;
    /// The selected custom equaliser, −1 when none.
    virtual int GetCustomSelection() const = 0;
    /// "custom_eq_name_edit": the name for a new custom equaliser.
    virtual std::string GetNameText() const { return {}; }
    /// Whether the equaliser reaches the headset; when not, the panel says so.
    virtual void ShowEqualiserAvailable(bool) {}
};

/// The voice changer panel.
class HeadsetVoiceChangerView
{
  public:
    virtual ~HeadsetVoiceChangerView() = default;
    virtual void SetDeviceKind(int kind) = 0;
    /// "magic_enable_option" selected or not, and the effect options enabled with it.
    virtual void ShowVoiceChangerEnabled(bool on) = 0;
    virtual bool IsVoiceChangerChecked() const = 0;
    /// Selects option "magic_option_"`type` (1–4) alone; other types select none.
    virtual void ShowVoiceChangerType(int type) = 0;
    /// Whether the voice changer reaches the headset; when not, the panel says so.
    virtual void ShowAvailable(bool) {}
};

/// The 7.1 surround panel ("VirtualControlItem"): the virtual surround switch.
class HeadsetSurroundView
{
  public:
    virtual ~HeadsetSurroundView() = default;
    /// "6533_virtual_option" selected or not.
    virtual void ShowSurround(bool on) = 0;
    virtual bool IsSurroundChecked() const = 0;
    /// Whether virtual surround reaches the headset; when not, the panel says so.
    virtual void ShowSurroundAvailable(bool available) = 0;
};

class HeadsetPageView : public MousePadPageView
{
  public:
    /// The page's panels; nullptr when the layout has none.
    virtual HeadsetEqualiserView* EqualiserPanel() = 0;
    virtual HeadsetVoiceChangerView* VoiceChangerPanel() = 0;
    virtual HeadsetSurroundView* SurroundPanel() { return nullptr; }
};

} // namespace t47
