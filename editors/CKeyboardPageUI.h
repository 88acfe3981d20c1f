#pragma once
// The keyboard's page: the keyboard picture (a "key_N" and a "light_N" button for every key), the
// option controls of its settings page and the panels, bound to a CBrevantoKeyboardDevice.

#include "devices/KeyboardPageView.h"
#include "editors/CDevicePageUI.h"

#include <optional>

namespace t47 {

class CKeyboardPageUI : public DevicePageWith<KeyboardPageView>
{
    Q_OBJECT

  public:
    static constexpr char kClassName[] = "BrevantoKeyboardDevice";
    static constexpr char kPictureName[] = "keyboard_device_key_light";
    static constexpr int kOptionCount = KeyboardOptionState::kOptionCount;

    explicit CKeyboardPageUI(QWidget* parent = nullptr);

    QString GetClass() const override { return QLatin1String(kClassName); }
    int PageKind() const override { return 1; }
    /// Also makes the page the keyboard's page.
    void SetDevice(std::unique_ptr<CBrevantoUSBDevice> device) override;

    // --- KeyboardPageView ------------------------------------------------------------------
    /// Also gives the key panel the macro names and refills the lighting panel's effect selector.
    void ShowNameLists(const KeyboardNameLists& lists) override;
    /// Each key button's tool tip names what the key does; buttons of keys that no longer do what
    /// they do by default are marked.
    void ShowKeyTips(const std::vector<KeyAssignmentEntry>& keys) override;
    void ShowLightSetting(const LightSetting& setting) override;
    void ShowCustomGroup(int group) override;
    /// The lighting panel's group; without a panel, the group last shown.
    int SelectedCustomGroup() const override;
    void ShowProfileName() override;
    void ShowKeyboardOptions(const KeyboardOptionState& options) override;
    /// The key panel shows the entry (the key the device has selected).
    void ShowKeyAssignment(const KeyAssignmentEntry& entry) override;
    void EnableKeyButton(int key, bool enabled) override;
    /// The key tips name macros by these names from now on.
    void ShowMacroNames(const std::vector<std::string>& names) override;

    // --- what the panels are given (they read it when they are bound) ---------------------
    const KeyboardNameLists& NameLists() const { return nameLists_; }
    const LightSetting& LastLightSetting() const { return lightSetting_; }
    const std::optional<KeyAssignmentEntry>& LastKeyAssignment() const { return keyAssignment_; }

  protected:
    QString PictureName() const override { return QLatin1String(kPictureName); }
    void BindBuiltPanel(QWidget* panel) override;

  private:
    void ShowRepeatDelay();
    /// The key panel takes the page's kind and the macro names, and waits until a key is chosen.
    void BindKeyPanel(CKeySetControlUI& panel);

    KeyboardOptionState options_;
    KeyboardNameLists nameLists_;
    LightSetting lightSetting_;
    int customGroup_ = -1;
    std::optional<KeyAssignmentEntry> keyAssignment_;
    std::vector<KeyAssignmentEntry> keyTips_; ///< worded again when the language changes
};

} // namespace t47
