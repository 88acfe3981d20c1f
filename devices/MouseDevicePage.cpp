// The mouse's page: binding, what the page shows, and the page's control events.

#include "devices/CBrevantoMouseDevice.h"

#include "profiles/AppFolders.h"
#include "profiles/TextHelpers.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace t47 {
namespace {

// A picture button named with this prefix and an index marks an LED the preview paints; the two
// keys are translated for the logo tip.
constexpr std::string_view kPictureLedPrefix = "light_0_";
constexpr const char* kLogoTitle = "Logo";
constexpr const char* kLightSetKey = "Light_Set";
constexpr const char* kOverallLightSetKey = "Overall_Light_Set";

/// The leading integer of a text (optional sign, then digits); 0 when there is none.
int LeadingInteger(std::string_view text)
{
    // Only spaces and tabs are skipped. A leading plus is removed because from_chars does not
    // accept it. Text after the digits is ignored, so "800 dpi" gives 800 and "abc" gives 0.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // An overflowing number is clamped by its sign: "-99999999999" gives INT32_MIN.
    if (error == std::errc::result_out_of_range)
        return text.front() == '-' ? INT32_MIN : INT32_MAX;
    return error == std::errc() ? value : 0;
}

} // namespace

// --- binding ---------------------------------------------------------------------------------------

void CBrevantoMouseDevice::InitPage()
{
    // All binding is done in BindPageControls.
    BindPageControls();
}

void CBrevantoMouseDevice::BindPageControls()
{
    // mousePage_ is null when the page is not a MousePageView. The base class still binds key and
    // LED buttons before the early return, and the LED list and logo flag are reset either way.
    mousePage_ = dynamic_cast<MousePageView*>(PageView());
    CBrevantoUSBDevice::InitPage(); // key and LED buttons; cleared without a layout
    pictureLeds_.clear();
    hasLogo_ = false;
    if (PageLayoutPath().empty() || mousePage_ == nullptr)
        return;
    // "light_0_3" (prefix in any case) sets pictureLeds_[3]. The list grows to the highest index
    // plus one, and indices not named stay false.
    for (const std::string& name : mousePage_->PictureButtonNames()) {
        const NameIndex split = SplitNameIndex(name);
        if (split.index < 0 || !EqualsIgnoreCase(split.prefix, kPictureLedPrefix))
            continue;
        if (static_cast<size_t>(split.index) >= pictureLeds_.size())
            pictureLeds_.resize(static_cast<size_t>(split.index) + 1, false);
        pictureLeds_[static_cast<size_t>(split.index)] = true;
    }
    hasLogo_ = mousePage_->HasLogoButton();
    // Without a key area, neither the name lists nor the panels are loaded, and no settings tab is
    // selected.
    if (!mousePage_->HasKeyArea())
        return;
    LoadNameLists();
    mousePage_->BindPanels({ProfileFolder(), DefaultDataFolder(), CurrentKey(), names_});
    SelectSettingsTab(0);
}

// Paints only the LEDs named in the picture, and the logo only when the page has a logo button and
// a logo LED index is set. Returns 0 in every case.
int CBrevantoMouseDevice::PaintPreview()
{
    MousePageView* page = Page();
    if (page == nullptr)
        return 0;
    for (size_t led = 0; led < pictureLeds_.size(); ++led)
        if (pictureLeds_[led])
            page->PaintPictureLed(static_cast<int>(led), GetPreviewColour(static_cast<int>(led)));
    if (hasLogo_ && logoLedIndex_ >= 0)
        page->PaintLogo(GetPreviewColour(logoLedIndex_));
    return 0;
}

// --- what the page shows -------------------------------------------------------------------------

void CBrevantoMouseDevice::RefreshPanel()
{
    // The name lists are reloaded even when no page is shown.
    LoadNameLists();
    MousePageView* page = Page();
    if (page == nullptr)
        return;
    page->ShowKeySummary(keyList_);
    page->ShowLightSetting(CurrentLight());
    // Rows are bounded by both the stage count and the stored stages.
    const int rows = std::min<int>(kStageCount, static_cast<int>(stages_.size()));
    for (int stage = 0; stage < rows; ++stage) {
        SetStageRow(stage, stages_[static_cast<size_t>(stage)].active != 0);
        ShowStage(stage, stages_[static_cast<size_t>(stage)].dpiX);
    }
    // After the rows show the profile, an all-off stage set is corrected here.
    KeepOneStageOn();
    page->ShowPointerSpeed(settings_.mouseSpeed);
    page->ShowPointerPrecision(settings_.pointerPrecision != 0);
    page->ShowDoubleClickTime(settings_.doubleClickTime);
    page->ShowScrollPage(settings_.scrollPage != 0);
    page->ShowScrollLines(settings_.wheelScrollLines);
    ShowReportRate(settings_.reportRate);
}

void CBrevantoMouseDevice::ShowFunctionPage(int functionType)
{
    CBrevantoUSBDevice::ShowFunctionPage(functionType);
    if (MousePageView* page = Page())
        page->HideDeviceTip();
}

void CBrevantoMouseDevice::SelectKey(int keyIndex)
{
    CBrevantoUSBDevice::SelectKey(keyIndex);
    MousePageView* page = Page();
    if (page == nullptr)
        return;
    std::optional<KeyAssignment> assignment;
    // A key index outside keyList_ shows the key panel with no assignment.
    if (keyIndex >= 0 && static_cast<size_t>(keyIndex) < keyList_.size())
        assignment = keyList_[static_cast<size_t>(keyIndex)].current;
    page->ShowKeyPanel(assignment);
}

void CBrevantoMouseDevice::SelectSettingsTab(int index)
{
    MousePageView* page = Page();
    if (page == nullptr)
        return;
    // An index outside the page count shows page 0, but the requested index is still passed as the
    // second argument.
    const int pageIndex = index >= 0 && index < page->SettingsPageCount() ? index : 0;
    page->ShowSettingsTab(pageIndex, index);
}

void CBrevantoMouseDevice::SetStageRow(int stage, bool on)
{
    MousePageView* page = Page();
    if (page == nullptr || !ValidStage(stage))
        return;
    page->SetStageRow(stage, on);
}

void CBrevantoMouseDevice::KeepOneStageOn()
{
    MousePageView* page = Page();
    if (page == nullptr)
        return;
    // The checked state is read from the page's controls, not from stages_.
    const int rows = std::min<int>(kStageCount, static_cast<int>(stages_.size()));
    int checked = 0;
    int last = -1;
    for (int stage = 0; stage < rows; ++stage) {
        if (page->IsStageChecked(stage)) {
            ++checked;
            last = stage;
        }
    }
    if (checked == 0 && rows > 0) {
        // A profile with every stage off (written so by hand or by an older version) would leave
        // the mouse without a resolution: the current stage, or the first, comes back on.
        const int current = profile_.GetActiveDpiStage();
        last = current >= 0 && current < rows ? current : 0;
        stages_[static_cast<size_t>(last)].active = 1;
        SetStages(stages_);
        page->SetStageRow(last, true);
        checked = 1;
    }
    // The last stage left on cannot be switched off; with more than one on, each can.
    for (int stage = 0; stage < kStageCount; ++stage) {
        const bool enabled = checked != 1 || stage != last;
        if (page->IsStageCheckEnabled(stage) != enabled)
            page->SetStageCheckEnabled(stage, enabled);
    }
}

bool CBrevantoMouseDevice::AnyOtherStageOn(int stage) const
{
    // Reads stages_, not the controls, so it gives the stored state even if a control was just
    // toggled.
    const int rows = std::min<int>(kStageCount, static_cast<int>(stages_.size()));
    for (int other = 0; other < rows; ++other)
        if (other != stage && stages_[static_cast<size_t>(other)].active != 0)
            return true;
    return false;
}

bool CBrevantoMouseDevice::IsStageChecked(int stage) const
{
    MousePageView* page = Page();
    return page != nullptr && ValidStage(stage) && page->IsStageChecked(stage);
}

void CBrevantoMouseDevice::ShowStage(int stage, int steps)
{
    MousePageView* page = Page();
    if (page == nullptr || !ValidStage(stage))
        return;
    const bool active = stage == profile_.GetActiveDpiStage();
    // Shows the DPI as steps × DpiStep: 16 steps at a step of 50 show 800. The active stage gets
    // the active thumb image.
    page->ShowStage(stage, {steps, steps * DpiStep(), mouseimages::kStageFore,
                            active ? mouseimages::kActiveStageThumb : mouseimages::kStageThumb});
}

int CBrevantoMouseDevice::StageSliderValue(int stage) const
{
    MousePageView* page = Page();
    if (page == nullptr || !ValidStage(stage))
        return 0;
    // A slider that reports no value counts as 0.
    return page->StageSliderValue(stage).value_or(0);
}

int CBrevantoMouseDevice::StageEditValue(int stage) const
{
    MousePageView* page = Page();
    // Unparsable text gives 0; that value, or any value below LowestDpi, is raised to LowestDpi.
    const int dpi = page != nullptr && ValidStage(stage) ? LeadingInteger(page->StageEditText(stage)) : 0;
    return std::max(dpi, LowestDpi());
}

void CBrevantoMouseDevice::ShowReportRate(int index)
{
    if (MousePageView* page = Page())
        page->ShowReportRate(index >= 0 && index < kReportRateCount ? index : 0);
}

void CBrevantoMouseDevice::UpdateLogoTip()
{
    MousePageView* page = Page();
    if (page == nullptr || !hasLogo_)
        return;
    std::string text = page->Translate(kLightSetKey) + "\n" + page->Translate(kOverallLightSetKey);
    const int mode = State().mode;
    if (mode >= mouseblock::kFirstCustomMode) {
        const size_t custom = static_cast<size_t>(mode - mouseblock::kFirstCustomMode);
        if (custom < names_.customLightNames.size())
            text += names_.customLightNames[custom];
    } else if (static_cast<size_t>(mode) < names_.effects.size()) {
        text += page->Translate(names_.effects[static_cast<size_t>(mode)].name);
    }
    page->SetLogoTip(kLogoTitle, text);
}

// --- control events ---------------------------------------------------------------------------------

void CBrevantoMouseDevice::ExtendStages(int stage)
{
    // Grows stages_ so that the index exists before it is written.
    if (stages_.size() <= static_cast<size_t>(stage))
        stages_.resize(static_cast<size_t>(stage) + 1);
}

int CBrevantoMouseDevice::ClampSteps(int steps) const
{
    // A highest step of 0 or less means no limit is known, so the value is clamped to what the
    // 16-bit dpiX field holds.
    const int highest = HighestStep() > 0 ? HighestStep() : UINT16_MAX;
    return std::clamp(steps, 0, highest);
}

void CBrevantoMouseDevice::SaveAndSend()
{
    // The profile is saved before the settings are sent.
    SaveProfile();
    SendSettings();
}

void CBrevantoMouseDevice::ApplyStageSteps(int stage, int steps)
{
    // Clamping first means the display, stages_ and the profile all get the same value, and the
    // 16-bit cast below cannot wrap.
    steps = ClampSteps(steps);
    ShowStage(stage, steps);
    ExtendStages(stage);
    stages_[static_cast<size_t>(stage)].dpiX = static_cast<uint16_t>(steps);
    SetStages(stages_);
    SaveAndSend();
}

void CBrevantoMouseDevice::OnStageSliderChanged(int stage)
{
    if (Page() == nullptr || !ValidStage(stage))
        return;
    ApplyStageSteps(stage, StageSliderValue(stage));
}

void CBrevantoMouseDevice::OnStageSliderMoving(int stage)
{
    // While the slider is dragged only the display changes; nothing is stored or sent until
    // OnStageSliderChanged.
    ShowStage(stage, StageSliderValue(stage));
}

void CBrevantoMouseDevice::OnStageEditDone(int stage)
{
    // Without the information block there is no DPI step to convert with.
    if (Page() == nullptr || !ValidStage(stage) || DpiStep() == 0)
        return;
    // DPI becomes steps by integer division: 825 with a step of 50 gives 16 steps, so 800 DPI.
    ApplyStageSteps(stage, StageEditValue(stage) / DpiStep());
}

void CBrevantoMouseDevice::OnStageCheckChanged(int stage)
{
    if (Page() == nullptr || !ValidStage(stage))
        return;
    ExtendStages(stage);
    bool on = IsStageChecked(stage);
    if (!on && !AnyOtherStageOn(stage))
        on = true; // the last stage on stays on, whatever the control was made to say
    SetStageRow(stage, on);
    stages_[static_cast<size_t>(stage)].active = on ? 1 : 0;
    SetStages(stages_);
    // Updates which stage boxes can still be switched off after this change.
    KeepOneStageOn();
    SaveAndSend();
}

void CBrevantoMouseDevice::OnReportRateSelected(int index)
{
    // The index must fit the 16-bit reportRate field.
    if (index < 0 || index > UINT16_MAX)
        return;
    ShowReportRate(index);
    settings_.reportRate = static_cast<uint16_t>(index);
    SetMouseSettings(settings_);
    SaveAndSend();
}

void CBrevantoMouseDevice::OnPointerSpeedChanged()
{
    MousePageView* page = Page();
    if (page == nullptr)
        return;
    // This setting and the other pointer, scroll and double-click settings below go into the
    // profile only; unlike stage and report-rate changes, nothing is sent to the device.
    settings_.mouseSpeed = static_cast<uint16_t>(page->PointerSpeed());
    SetMouseSettings(settings_);
    SaveProfile();
}

void CBrevantoMouseDevice::OnPointerPrecisionChanged()
{
    MousePageView* page = Page();
    if (page == nullptr)
        return;
    settings_.pointerPrecision = page->PointerPrecision() ? 1 : 0;
    SetMouseSettings(settings_);
    SaveProfile();
}

void CBrevantoMouseDevice::OnScrollSpeedChanged()
{
    MousePageView* page = Page();
    if (page == nullptr)
        return;
    // Choosing a line count turns page scrolling off, both on the control and in the settings.
    page->ShowScrollPage(false);
    settings_.wheelScrollLines = static_cast<uint16_t>(page->ScrollLines());
    settings_.scrollPage = 0;
    SetMouseSettings(settings_);
    SaveProfile();
}

void CBrevantoMouseDevice::OnScrollPageChanged()
{
    MousePageView* page = Page();
    if (page == nullptr)
        return;
    settings_.scrollPage = page->ScrollPage() ? 1 : 0;
    settings_.wheelScrollLines = static_cast<uint16_t>(page->ScrollLines());
    SetMouseSettings(settings_);
    SaveProfile();
}

void CBrevantoMouseDevice::OnDoubleClickChanged()
{
    MousePageView* page = Page();
    if (page == nullptr)
        return;
    settings_.doubleClickTime = static_cast<uint16_t>(page->DoubleClickTime());
    SetMouseSettings(settings_);
    SaveProfile();
}

void CBrevantoMouseDevice::OnSettingsOptionSelected(int index)
{
    // Selecting a settings option switches to the matching tab, with the same fallback to page 0.
    SelectSettingsTab(index);
}

} // namespace t47
