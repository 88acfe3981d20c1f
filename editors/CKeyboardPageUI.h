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
    void ShowNameLists(const KeyboardNameLists& lists) override { nameLists_ = lists; }
    /// Key buttons whose key no longer does what it does by default are marked.
    void ShowKeyTips(const std::vector<KeyAssignmentEntry>& keys) override;
    void ShowLightSetting(const LightSetting& setting) override { lightSetting_ = setting; }
    void ShowCustomGroup(int group) override { customGroup_ = group; }
    int SelectedCustomGroup() const override { return customGroup_; }
    void ShowProfileName() override;
    void ShowKeyboardOptions(const KeyboardOptionState& options) override;
    void ShowKeyAssignment(const KeyAssignmentEntry& entry) override { keyAssignment_ = entry; }
    void EnableKeyButton(int key, bool enabled) override;

    // --- what the panels are given (they read it when they are bound) ---------------------
    const KeyboardNameLists& NameLists() const { return nameLists_; }
    const LightSetting& LastLightSetting() const { return lightSetting_; }
    const std::optional<KeyAssignmentEntry>& LastKeyAssignment() const { return keyAssignment_; }

  protected:
    QString PictureName() const override { return QLatin1String(kPictureName); }

  private:
    void ShowRepeatDelay();

    KeyboardOptionState options_;
    KeyboardNameLists nameLists_;
    LightSetting lightSetting_;
    int customGroup_ = -1;
    std::optional<KeyAssignmentEntry> keyAssignment_;
};

} // namespace t47
