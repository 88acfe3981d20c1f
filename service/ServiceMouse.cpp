// The device service's mouse settings: DPI stages, report rate and the recoil image. DPIs travel
// as the mouse's steps (DPI = steps × the step its information block gives); a DPI between two
// steps is rounded to the nearest, and the answer says what the mouse got.

#include "service/DeviceService.h"

#include "devices/CBrevantoMouseDevice.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace t47::service {
namespace {

/// The report rates of the mouse's rate indexes, as its page labels them.
constexpr std::array<int, 5> kReportRates = {125, 250, 500, 1000, 2000};

} // namespace

namespace {

// Any device that is not of the mouse class comes back null, and every mouse-only method below
// checks for that before touching mouse data.
CBrevantoMouseDevice* MouseOf(CBrevantoUSBDevice* device)
{
    return dynamic_cast<CBrevantoMouseDevice*>(device);
}

Result NotAMouse()
{
    return Result::Fail(Outcome::NotSupported, "only the mouse has DPI stages, a report rate and recoil data");
}

} // namespace

// Answers with DPI values, not raw steps. Highest is the mouse's highest step times its step size.
// Each stage's value is its step count times the step size, and an inactive stage reads 0. For
// example, with a step of 50, an active stage holding 32 reads 1600. The active stage number comes
// from the mouse's profile.
Answer<DeviceService::DpiState> DeviceService::Dpi(int id) const
{
    const Answer<const Entry*> entry = Connected(id);
    if (!entry.Ok())
        return {entry.result};
    const CBrevantoMouseDevice* mouse = MouseOf(entry.value->device);
    if (mouse == nullptr)
        return {NotAMouse()};
    DpiState state;
    state.step = mouse->DpiStep();
    state.lowest = mouse->LowestDpi();
    state.highest = mouse->HighestStep() * mouse->DpiStep();
    for (const DpiStage& stage : mouse->GetStages())
        state.stages.push_back(stage.active != 0 ? stage.dpiX * state.step : 0);
    state.active = const_cast<CBrevantoMouseDevice*>(mouse)->Profile().GetActiveDpiStage();
    return {Result::Done(), std::move(state)};
}

// The caller must already know the entry holds a mouse, because the cast is unchecked. If the
// stages are identical to the mouse's current ones, nothing is queued, saved or announced.
// Otherwise the settings image is prepared after SetStages so that it carries the new stages.
Result DeviceService::ApplyDpiStages(int id, Entry& entry, const std::vector<DpiStage>& stages, int origin)
{
    auto& mouse = static_cast<CBrevantoMouseDevice&>(*entry.device);
    if (stages == mouse.GetStages())
        return Result::Done();
    mouse.SetStages(stages);
    std::vector<WritePart> parts;
    parts.push_back({0, "settings", mouse.PrepareSettingsWrite(), kResultSuccess, origin});
    Queue(id, std::move(parts));
    mouse.SaveProfile();
    mouse.RefreshPanel();
    SettingChanged(id, "dpi", origin);
    return Result::Done();
}

// The DPI is checked against the range that Dpi reports, then rounded to the nearest step and put
// on the active stage. With a step of 50, asking for 1625 gives 32.5, which lround makes 33, so
// the answer is 1650.
Answer<int> DeviceService::SetDpi(int id, int dpi, int origin)
{
    const Answer<DpiState> state = Dpi(id);
    if (!state.Ok())
        return {state.result};
    // A step of zero would make the division below meaningless.
    if (state.value.step <= 0)
        return {Result::Fail(Outcome::DeviceFailed, "the mouse has not told its DPI range yet")};
    if (dpi < state.value.lowest || dpi > state.value.highest)
        return {Result::Fail(Outcome::BadInput, "the mouse takes " + std::to_string(state.value.lowest) + " to " +
                                                    std::to_string(state.value.highest) + " DPI")};
    // Dpi has already confirmed that the device is connected and is a mouse, so the entry lookup
    // and the cast hold here.
    Entry& entry = *EntryOf(id);
    auto& mouse = static_cast<CBrevantoMouseDevice&>(*entry.device);
    std::vector<DpiStage> stages = mouse.GetStages();
    // An active stage number outside the mouse's stage count is clamped into it, and a stage list
    // that is too short is grown to reach that stage.
    const int active = std::clamp(state.value.active, 0, CBrevantoMouseDevice::kStageCount - 1);
    if (stages.size() <= static_cast<size_t>(active))
        stages.resize(static_cast<size_t>(active) + 1);
    const int steps = static_cast<int>(std::lround(static_cast<double>(dpi) / state.value.step));
    stages[static_cast<size_t>(active)].dpiX = static_cast<uint16_t>(std::clamp(steps, 0, state.value.highest / state.value.step));
    // Giving a stage a DPI also switches that stage on.
    stages[static_cast<size_t>(active)].active = 1;
    const Result applied = ApplyDpiStages(id, entry, stages, origin);
    // The answer carries the DPI the mouse actually got, such as 1650 rather than the 1625 asked
    // for.
    return {applied, stages[static_cast<size_t>(active)].dpiX * state.value.step};
}

// Every DPI is checked before anything changes. The list fills the stages from the first one, and
// each value is rounded to the nearest step on its own.
Result DeviceService::SetDpiStages(int id, const std::vector<int>& dpis, int origin)
{
    const Answer<DpiState> state = Dpi(id);
    if (!state.Ok())
        return state.result;
    if (dpis.empty() || dpis.size() > static_cast<size_t>(CBrevantoMouseDevice::kStageCount))
        return Result::Fail(Outcome::BadInput,
                            "the mouse has 1 to " + std::to_string(CBrevantoMouseDevice::kStageCount) + " stages");
    if (state.value.step <= 0)
        return Result::Fail(Outcome::DeviceFailed, "the mouse has not told its DPI range yet");
    for (int dpi : dpis)
        if (dpi < state.value.lowest || dpi > state.value.highest)
            return Result::Fail(Outcome::BadInput, "the mouse takes " + std::to_string(state.value.lowest) + " to " +
                                                       std::to_string(state.value.highest) + " DPI");
    Entry& entry = *EntryOf(id);
    auto& mouse = static_cast<CBrevantoMouseDevice&>(*entry.device);
    std::vector<DpiStage> stages = mouse.GetStages();
    // The stage list is sized to the full stage count so that every stage is settled, keeping the
    // stored values of stages the list does not reach.
    stages.resize(static_cast<size_t>(CBrevantoMouseDevice::kStageCount));
    for (size_t stage = 0; stage < stages.size(); ++stage) {
        const bool given = stage < dpis.size();
        // Stages past the end of the list are switched off, but their step counts stay, so Dpi
        // reports them as 0.
        stages[stage].active = given ? 1 : 0;
        if (given)
            stages[stage].dpiX = static_cast<uint16_t>(std::lround(static_cast<double>(dpis[stage]) / state.value.step));
    }
    return ApplyDpiStages(id, entry, stages, origin);
}

Answer<int> DeviceService::ReportRate(int id) const
{
    const Answer<const Entry*> entry = Connected(id);
    if (!entry.Ok())
        return {entry.result};
    const CBrevantoMouseDevice* mouse = MouseOf(entry.value->device);
    if (mouse == nullptr)
        return {NotAMouse()};
    const size_t index = mouse->GetMouseSettings().reportRate;
    // A stored index of 3 reads as 1000 Hz. An index past the table, such as 7, reads as 125 Hz.
    return {Result::Done(), index < kReportRates.size() ? kReportRates[index] : kReportRates[0]};
}

// Only the rates in the table are accepted, and the index sent is the rate's position in it, so
// 2000 Hz becomes 4. A rate that is already set returns without writing or announcing anything.
Result DeviceService::SetReportRate(int id, int hertz, int origin)
{
    const Answer<Entry*> entry = Connected(id);
    if (!entry.Ok())
        return entry.result;
    CBrevantoMouseDevice* mouse = MouseOf(entry.value->device);
    if (mouse == nullptr)
        return NotAMouse();
    const auto rate = std::find(kReportRates.begin(), kReportRates.end(), hertz);
    if (rate == kReportRates.end())
        return Result::Fail(Outcome::BadInput, "the mouse reports at 125, 250, 500, 1000 or 2000 Hz");
    MouseSystemSettings settings = mouse->GetMouseSettings();
    const auto index = static_cast<uint16_t>(rate - kReportRates.begin());
    if (settings.reportRate == index)
        return Result::Done();
    settings.reportRate = index;
    mouse->SetMouseSettings(settings);
    std::vector<WritePart> parts;
    parts.push_back({0, "settings", mouse->PrepareSettingsWrite(), kResultSuccess, origin});
    Queue(id, std::move(parts));
    mouse->SaveProfile();
    mouse->RefreshPanel();
    SettingChanged(id, "rate", origin);
    return Result::Done();
}

// The recoil image is queued as it stands. The profile is not changed or saved, and no
// setting-changed event is sent.
Result DeviceService::SendRecoil(int id, int origin)
{
    const Answer<Entry*> entry = Connected(id);
    if (!entry.Ok())
        return entry.result;
    CBrevantoMouseDevice* mouse = MouseOf(entry.value->device);
    if (mouse == nullptr)
        return NotAMouse();
    std::vector<WritePart> parts;
    parts.push_back({0, "recoil", mouse->PrepareShootWrite(), kResultSuccess, origin});
    Queue(id, std::move(parts));
    return Result::Done();
}

} // namespace t47::service
