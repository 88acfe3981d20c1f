/*
 * Provides a recording mouse page: each display call the mouse makes lands in a plain field, and
 * each question the mouse asks is answered from a field the test can set. DPI stages use fixed
 * arrays of kStages rows. ShowStage also fills the slider and edit values that StageSliderValue
 * and StageEditText return, so a test changes those to act as a user moving a slider or typing a
 * DPI. Translate wraps keys in angle brackets, so tests can see which key was asked for.
 */
#pragma once
// A recording mouse page: keeps what the mouse shows in plain fields, and answers the mouse's
// questions from fields a test sets, as the controls of the Qt page would.

#include "devices/MousePageView.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace t47::test {

class RecordingMousePage : public MousePageView
{
  public:
    // Every stage array has this size and is indexed with operator[] without a check, so a stage
    // passed in must lie in 0..4.
    static constexpr int kStages = 5;

    // picture
    std::vector<std::string> buttons;
    // HasKeyArea and HasLogoButton return these flags, so a test turns them off to model a page
    // without those controls.
    bool keyArea = true;
    bool logo = true;
    std::map<int, LightColor> paintedLeds;
    // Light buttons are kept apart from picture LEDs (paintedLeds), so a test can tell which
    // painting path was taken.
    std::map<int, LightColor> paintedLightButtons;
    std::optional<LightColor> paintedLogo;
    std::pair<std::string, std::string> logoTip;

    // panels
    std::optional<MousePanelSetup> panels;
    std::optional<LightSetting> light;
    std::vector<KeyAssignmentEntry> keySummary;
    int keySummaryShown = 0;
    // The outer optional is empty until ShowKeyPanel is called; an empty inner value means the
    // panel was shown with no assignment.
    std::optional<std::optional<KeyAssignment>> keyPanel;
    bool deviceTipHidden = false;
    // SettingsPageCount returns this value. settingsTab stays {-1, -1} until ShowSettingsTab is
    // called.
    int settingsPages = 3;
    std::pair<int, int> settingsTab{-1, -1};

    // DPI stage rows
    std::array<std::pair<int, int>, kStages> ranges{};
    std::array<bool, kStages> rowEnabled{};
    std::array<bool, kStages> checked{};
    // Check boxes start enabled, while rowEnabled and checked start false.
    std::array<bool, kStages> checkEnabled{true, true, true, true, true};
    std::array<StageDisplay, kStages> stages{};
    std::array<std::optional<int>, kStages> sliders{};
    std::array<std::string, kStages> edits{};

    // report rate and pointer settings
    int reportRate = -1;
    int pointerSpeed = 0;
    bool pointerPrecision = false;
    bool scrollPage = false;
    int scrollLines = 0;
    int doubleClick = 0;

    // DevicePageView
    std::vector<std::string> PictureButtonNames() const override { return buttons; }
    void PaintLightButton(int zone, LightColor colour) override { paintedLightButtons[zone] = colour; }
    bool LightButtonVisible(int) const override { return true; }
    void ShowFunctionPages(int, int) override {}
    // Audio light is ignored here, and reading it back always gives three zeros.
    void ShowAudioLight(const std::array<int, 3>&) override {}
    std::array<int, 3> ReadAudioLight() const override { return {}; }

    // MousePageView
    bool HasKeyArea() const override { return keyArea; }
    bool HasLogoButton() const override { return logo; }
    void PaintPictureLed(int index, LightColor colour) override { paintedLeds[index] = colour; }
    void PaintLogo(LightColor colour) override { paintedLogo = colour; }
    void SetLogoTip(const std::string& title, const std::string& text) override { logoTip = {title, text}; }
    // For example, "dpi" comes back as "<dpi>".
    std::string Translate(const std::string& key) const override { return "<" + key + ">"; }

    void BindPanels(const MousePanelSetup& setup) override { panels = setup; }
    void ShowLightSetting(const LightSetting& setting) override { light = setting; }
    void ShowKeySummary(const std::vector<KeyAssignmentEntry>& keys) override
    {
        keySummary = keys;
        // The counter tells repeated showings of an identical list apart.
        ++keySummaryShown;
    }
    void ShowKeyPanel(const std::optional<KeyAssignment>& assignment) override { keyPanel = assignment; }
    void HideDeviceTip() override { deviceTipHidden = true; }
    int SettingsPageCount() const override { return settingsPages; }
    void ShowSettingsTab(int page, int option) override { settingsTab = {page, option}; }

    void SetStageRange(int stage, int highestStep, int highestDpi) override
    {
        ranges[stage] = {highestStep, highestDpi};
    }
    // Enabling or disabling a row also sets its check box the same way. A test can flip checked
    // afterwards to model a user unticking the stage.
    void SetStageRow(int stage, bool on) override
    {
        rowEnabled[stage] = on;
        checked[stage] = on;
    }
    bool IsStageChecked(int stage) const override { return checked[stage]; }
    bool IsStageCheckEnabled(int stage) const override { return checkEnabled[stage]; }
    void SetStageCheckEnabled(int stage, bool enabled) override { checkEnabled[stage] = enabled; }
    void ShowStage(int stage, const StageDisplay& display) override
    {
        stages[stage] = display;
        // For example, a display with steps 12 and dpi 1600 leaves sliders[stage] at 12 and
        // edits[stage] at "1600".
        sliders[stage] = display.steps;
        edits[stage] = std::to_string(display.dpi);
    }
    // Empty until ShowStage is called for that stage; a test may reset it to model an unread
    // slider.
    std::optional<int> StageSliderValue(int stage) const override { return sliders[stage]; }
    std::string StageEditText(int stage) const override { return edits[stage]; }

    void ShowReportRate(int option) override { reportRate = option; }
    void ShowPointerSpeed(int value) override { pointerSpeed = value; }
    // Each pointer setting reads back what was last shown, or whatever the test wrote into the
    // field.
    int PointerSpeed() const override { return pointerSpeed; }
    void ShowPointerPrecision(bool on) override { pointerPrecision = on; }
    bool PointerPrecision() const override { return pointerPrecision; }
    void ShowScrollPage(bool on) override { scrollPage = on; }
    bool ScrollPage() const override { return scrollPage; }
    void ShowScrollLines(int value) override { scrollLines = value; }
    int ScrollLines() const override { return scrollLines; }
    void ShowDoubleClickTime(int value) override { doubleClick = value; }
    int DoubleClickTime() const override { return doubleClick; }

    /// The stage shown with the active stage's thumb, or -1.
    int ActiveStageShown() const
    {
        // Returns the lowest stage that carries the active thumb, so if several stages carry it
        // the later ones are not reported.
        for (int stage = 0; stage < kStages; ++stage)
            if (stages[stage].thumbImage == mouseimages::kActiveStageThumb)
                return stage;
        return -1;
    }
};

} // namespace t47::test
