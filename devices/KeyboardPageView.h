#pragma once
// What the keyboard device sees of its page beyond what every device page offers: the lighting
// panel, the key panel, the profile bar, the option controls and the key buttons of the picture.
// The Qt keyboard page implements it; every call comes from the UI thread.

#include "devices/DeviceViews.h"
#include "devices/KeyboardOptions.h"
#include "profiles/DefaultLightTable.h"
#include "profiles/ProfileRecords.h"

#include <string>
#include <vector>

namespace t47 {

/// The names the keyboard's panels offer, as loaded from the side files.
struct KeyboardNameLists
{
    std::vector<std::string> macroNames;       ///< "macro.config", in macro-number order
    std::vector<LightEffectName> lightEffects; ///< the effect selector, in mode order
    std::vector<std::string> areaNames;
    std::vector<std::string> customLightNames; ///< the light library's effects
    bool operator==(const KeyboardNameLists&) const = default;
};

class KeyboardPageView : public DevicePageView
{
  public:
    /// Refills the effect selector (brightness and speed maxima 4) and the key panel's macro list.
    virtual void ShowNameLists(const KeyboardNameLists& lists) = 0;
    /// The key buttons' tool tips: the name of each key's current assignment.
    virtual void ShowKeyTips(const std::vector<KeyAssignmentEntry>& keys) = 0;
    /// The lighting panel's effect, brightness, speed, colour, multi-colour and direction controls.
    virtual void ShowLightSetting(const LightSetting& setting) = 0;
    /// The lighting panel's custom group selector ("light_combo_custommodeSelect").
    virtual void ShowCustomGroup(int group) = 0;
    /// The group selected there, or -1 when none is.
    virtual int SelectedCustomGroup() const = 0;
    /// The profile bar shows the current profile's name again.
    virtual void ShowProfileName() = 0;
    /// The option controls and the repeat test box (cleared, with its hint text).
    virtual void ShowKeyboardOptions(const KeyboardOptionState& options) = 0;
    /// Shows the key panel with a key's current and default assignment.
    virtual void ShowKeyAssignment(const KeyAssignmentEntry& entry) = 0;
    /// Enables or disables key button "key_"N of the picture.
    virtual void EnableKeyButton(int key, bool enabled) = 0;
};

} // namespace t47
