// The mouse's page: what it shows, and what the page's control events do to the profile and the
// settings block the emulated mouse receives.

#include "MouseFixture.h"

namespace t47::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Each stage has a 9-byte record in the settings block, starting at byte 14, so stage n starts at
// 14 + 9n (stage 4 at 50 to 58). In the tests below, byte 0 of a record is the stage's on flag,
// bytes 2–3 hold the X steps (low byte first) and bytes 4–5 hold the Y steps.
constexpr size_t kStageBytes = 14;
constexpr size_t kStageSize = 9;

class MousePage : public MouseFixture
{
  protected:
    /// Connected by cable, device tables read, this profile loaded and shown.
    void Start(const Json::Value& entry)
    {
        // The profile is written before the device tables are read and the profile is reloaded, so
        // the reload picks up this entry; the panel refresh comes last, so the page shows what was
        // loaded.
        Connect(sim::SimLink::Cable);
        WriteProfile(entry);
        ASSERT_TRUE(device_.ReadDeviceTables());
        device_.ReloadProfile();
        device_.RefreshPanel();
    }

    // For example, stage 2 gives SettingsAt(32, 9).
    Bytes StageInBlock(int stage) const { return SettingsAt(kStageBytes + kStageSize * stage, kStageSize); }
};

TEST_F(MousePage, OneStageAlwaysStaysOn)
{
    Json::Value entry = FactoryEntry();
    entry["DPIStages"]["StageDPIs"][2]["StageActive"] = 0;
    Start(entry);
    // The profile turns off only stage 2, so its box is the only one unchecked.
    EXPECT_EQ(page_.checked, (std::array<bool, 5>{true, true, false, true, true})) << "a stage off shows off";

    // Stages 0 and 1 are switched off one event at a time, which leaves stages 3 and 4 on, so no
    // check is locked yet.
    for (int stage : {0, 1}) {
        page_.checked[stage] = false;
        device_.OnStageCheckChanged(stage);
    }
    EXPECT_EQ(page_.checkEnabled, (std::array<bool, 5>{true, true, true, true, true}))
        << "two stages still on";
    page_.checked[3] = false;
    device_.OnStageCheckChanged(3);
    // With stage 3 off, stage 4 is the only stage left on, and its check is the only one disabled.
    EXPECT_EQ(page_.checkEnabled, (std::array<bool, 5>{true, true, true, true, false}))
        << "the last one is locked";
    // Only stage 4 keeps the on flag in the block the mouse receives.
    for (int stage = 0; stage < 5; ++stage)
        EXPECT_EQ(StageInBlock(stage)[0], stage == 4 ? 1 : 0) << "stage " << stage;
    EXPECT_EQ(SavedEntry()["DPIStages"]["StageDPIs"][3]["StageActive"].asInt(), 0);

    // Turning any other stage back on means two stages are on again, so the lock on stage 4 is
    // lifted.
    page_.checked[2] = true;
    device_.OnStageCheckChanged(2);
    EXPECT_EQ(page_.checkEnabled, (std::array<bool, 5>{true, true, true, true, true}));
    EXPECT_EQ(StageInBlock(2)[0], 1);
}

TEST_F(MousePage, AProfileWithOneStageOrNoneOnStillKeepsOneStageOnAndLocked)
{
    // The page's checks start as its layout has them (all on), as after a start of the program.
    const struct
    {
        std::array<int, 5> active;
        int activeStage;
        // active holds the per-stage StageActive flags, and activeStage is the profile's current
        // stage index.
        int locked; ///< the one stage shown on and locked
    } cases[] = {
        {{0, 0, 0, 0, 1}, 0, 4}, // the last stage alone: locked although it is shown last
        {{1, 0, 0, 0, 0}, 3, 0},
        {{0, 0, 0, 0, 0}, 2, 2}, // none on: the current stage comes back on
        {{0, 0, 0, 0, 0}, 9, 0}, // none on, no valid current stage: the first
    };
    for (const auto& c : cases) {
        // Every case starts from the layout's state of all checks on and enabled, so one case's
        // lock does not carry over into the next.
        page_.checked.fill(true);
        page_.checkEnabled.fill(true);
        Json::Value entry = FactoryEntry();
        for (int stage = 0; stage < 5; ++stage)
            entry["DPIStages"]["StageDPIs"][stage]["StageActive"] = c.active[static_cast<size_t>(stage)];
        // In the last case, 9 lies outside stages 0–4, so there is no valid current stage and
        // stage 0 is turned on.
        entry["DPIStages"]["StageActive"] = c.activeStage;
        Start(entry);
        for (int stage = 0; stage < 5; ++stage) {
            // Exactly one check is on, and that same check is the only one disabled.
            EXPECT_EQ(page_.checked[stage], stage == c.locked) << "stage " << stage << " of case " << c.locked;
            EXPECT_EQ(page_.checkEnabled[stage], stage != c.locked) << "stage " << stage << " of case " << c.locked;
        }
        // Even a check made to say "off" (the control was clicked anyway) leaves the stage on.
        page_.checked[c.locked] = false;
        // The handler forces the locked stage back on: the check is checked again, and a 1 goes to
        // both the block and the saved profile.
        device_.OnStageCheckChanged(c.locked);
        EXPECT_TRUE(page_.checked[c.locked]);
        EXPECT_EQ(StageInBlock(c.locked)[0], 1);
        EXPECT_EQ(SavedEntry()["DPIStages"]["StageDPIs"][c.locked]["StageActive"].asInt(), 1);
    }
}

TEST_F(MousePage, TypedDpiIsRaisedToTheMinimumRoundedDownToAStepAndCapped)
{
    Start(FactoryEntry()); // steps of 50 DPI, at least 100 DPI, at most 520 steps
    const struct
    {
        const char* typed;
        int steps;
    } cases[] = {{"1234", 24}, {"50", 2}, {"", 2}, {"abc", 2}, {" 800", 16}, {"-300", 2}, {"99999", 520}};
    for (const auto& c : cases) {
        page_.edits[1] = c.typed;
        device_.OnStageEditDone(1);
        EXPECT_EQ(page_.stages[1].steps, c.steps) << c.typed;
        EXPECT_EQ(page_.stages[1].dpi, c.steps * 50) << c.typed;
        const Bytes stage = StageInBlock(1);
        // The X steps go into bytes 2–3 low byte first; for example, 520 is stored as 8 then 2.
        EXPECT_EQ(stage[2] | stage[3] << 8, c.steps) << c.typed;
        EXPECT_EQ(stage[4] | stage[5] << 8, 32) << "Y stays as the profile holds it";
        // The profile stores steps, not DPI.
        EXPECT_EQ(SavedEntry()["DPIStages"]["StageDPIs"][1]["StageDPIX"].asInt(), c.steps) << c.typed;
    }
}

TEST_F(MousePage, SliderOfAStageBeyondTheProfileExtendsTheStages)
{
    Json::Value entry = FactoryEntry();
    // The profile is cut to three stages, so stages 3 and 4 have no entries yet.
    entry["DPIStages"]["StageDPIs"].resize(3);
    Start(entry);
    EXPECT_EQ(page_.ActiveStageShown(), 1);
    EXPECT_EQ(page_.stages[1].foreImage, "Control/SliderBar_BK1.png");
    EXPECT_EQ(page_.stages[0].thumbImage, "Control/SliderBar2_Thumb.png");

    // The write count is taken first, so the test can show that dragging sends nothing.
    const size_t writes = Requests(Command::WriteSettings);
    page_.sliders[0] = 7;
    device_.OnStageSliderMoving(0);
    // Slider position 7 shows 7 × 50 = 350 DPI, while the stage's stored X steps stay at the
    // profile's 16.
    EXPECT_EQ(page_.stages[0].dpi, 350);
    EXPECT_EQ(Requests(Command::WriteSettings), writes) << "dragging only shows";
    EXPECT_EQ(device_.GetStages()[0].dpiX, 16);

    page_.sliders[4] = 100;
    // Releasing the slider on stage 4, which lies beyond the three stages, grows the list to five
    // stages.
    device_.OnStageSliderChanged(4);
    ASSERT_EQ(device_.GetStages().size(), 5u);
    // The new stage gets only its X steps of 100 in bytes 2–3; its on flag and Y steps stay 0.
    EXPECT_EQ(StageInBlock(4), (Bytes{0, 0, 100, 0, 0, 0, 0, 0, 0}));
    // The stage filled in between, stage 3, is all zero.
    EXPECT_EQ(StageInBlock(3), Bytes(9, 0));
    EXPECT_EQ(SavedEntry()["DPIStages"]["StageDPIs"].size(), 5u);
}

TEST_F(MousePage, ReportRateOutsideTheOptionsShowsTheFirstButIsKept)
{
    Start(FactoryEntry());
    const struct
    {
        int index;
        int option;
    } cases[] = {{2, 2}, {7, 0}};
    for (const auto& c : cases) {
        device_.OnReportRateSelected(c.index);
        EXPECT_EQ(page_.reportRate, c.option);
        EXPECT_EQ(SettingsAt(11, 1)[0], c.index);
        EXPECT_EQ(SavedEntry()["ReportStages"]["StageActive"].asInt(), c.index);
    }
}

TEST_F(MousePage, PointerSettingsGoToTheProfileOnly)
{
    Start(FactoryEntry());
    EXPECT_EQ(page_.pointerSpeed, 10);
    EXPECT_EQ(page_.doubleClick, 500);
    EXPECT_EQ(page_.scrollLines, 3);
    // None of the pointer settings may cause a settings write; the count taken here is compared at
    // the end.
    const size_t writes = Requests(Command::WriteSettings);

    page_.pointerSpeed = 15;
    device_.OnPointerSpeedChanged();
    page_.pointerPrecision = false;
    device_.OnPointerPrecisionChanged();
    page_.doubleClick = 700;
    device_.OnDoubleClickChanged();
    page_.scrollPage = true;
    device_.OnScrollPageChanged();
    // Page scrolling is saved as 1 until the lines slider turns it off again.
    EXPECT_EQ(SavedEntry()["SystemStages"]["ScorllPage"].asInt(), 1);
    page_.scrollLines = 8;
    device_.OnScrollSpeedChanged();
    EXPECT_FALSE(page_.scrollPage) << "moving the lines slider leaves page scrolling";

    // The keys are read exactly as the profile spells them.
    const Json::Value saved = SavedEntry()["SystemStages"];
    EXPECT_EQ(saved["MouseSpeed"].asInt(), 15);
    EXPECT_EQ(saved["PointerPrecision"].asInt(), 0);
    EXPECT_EQ(saved["DoubleClickTime"].asInt(), 700);
    EXPECT_EQ(saved["ScorllPage"].asInt(), 0);
    EXPECT_EQ(saved["WheelScorlllinse"].asInt(), 8);
    EXPECT_EQ(Requests(Command::WriteSettings), writes);
}

TEST_F(MousePage, BindingSetsUpPanelsPictureAndTabs)
{
    // There is no Start here: the panels come from the binding done for the fixture.
    ASSERT_TRUE(page_.panels.has_value());
    EXPECT_EQ(page_.panels->profileFolder, folder_.Path());
    EXPECT_EQ(page_.panels->factoryFolder, data_.Path());
    EXPECT_EQ(page_.panels->names.effects.size(), 9u);
    // The pair is the tab shown and the option selected; at binding both are 0.
    EXPECT_EQ(page_.settingsTab, std::make_pair(0, 0));
    EXPECT_EQ(page_.paintedLightButtons[0], (LightColor{255, 255, 255, 255}));

    device_.OnSettingsOptionSelected(2);
    EXPECT_EQ(page_.settingsTab, std::make_pair(2, 2));
    device_.OnSettingsOptionSelected(5);
    // Option 5 is kept as the selection, but the page shown falls back to 0.
    EXPECT_EQ(page_.settingsTab, std::make_pair(0, 5)) << "a page the layout lacks shows the first";

    device_.SetPreviewColour(1, {1, 2, 3, 4});
    device_.PaintPreview();
    // LED 1's preview colour lands in the second painted entry.
    EXPECT_EQ(page_.paintedLeds.size(), 3u) << "only the picture's LEDs light_0_0 to light_0_2";
    EXPECT_EQ(page_.paintedLeds[1], (LightColor{1, 2, 3, 4}));
    EXPECT_FALSE(page_.paintedLogo.has_value()) << "no preview colour is given to the logo";

    device_.ShowFunctionPage(2);
    EXPECT_TRUE(page_.deviceTipHidden);
}

TEST_F(MousePage, BindingWithoutAKeyAreaLeavesThePanelsAlone)
{
    RecordingMousePage bare;
    // A page without a key area is bound in place of the fixture's page.
    bare.keyArea = false;
    device_.SetPageView(&bare);
    device_.InitPage();
    EXPECT_FALSE(bare.panels.has_value());
    // The tab pair keeps the recording page's initial (-1, -1), because InitPage sets nothing for
    // this page.
    EXPECT_EQ(bare.settingsTab, std::make_pair(-1, -1));
}

TEST_F(MousePage, KeyPanelShowsTheChosenKeysAssignment)
{
    Start(FactoryEntry());
    device_.SelectKey(1);
    ASSERT_TRUE(page_.keyPanel.has_value());
    // The first field is the key's index, and the other three are the assignment bytes.
    EXPECT_EQ(*page_.keyPanel, (KeyAssignment{1, 0x10, 0x02, 0x00}));
    device_.SelectKey(40);
    // Key 40 is outside the key list, so the panel shows nothing.
    EXPECT_EQ(*page_.keyPanel, std::nullopt);

    device_.SelectKey(2);
    // The first assignment given becomes the key's current one.
    device_.SetCurrentKeyEntry({{2, 0x70, 0, 0}, {2, 0x10, 0x04, 0x00}});
    EXPECT_EQ(device_.GetKeyList()[2].current, (KeyAssignment{2, 0x70, 0, 0}));
    // The profile packs the three bytes into one int: 0x70, 0, 0 gives 0x700000. In the same way,
    // 0x700100 below reads back as 0x70, 1, 0.
    EXPECT_EQ(device_.Profile().Entry()["KeyList"][2]["Assignment"].asInt(), 0x700000);
}

TEST_F(MousePage, LogoTipNamesTheLightModeOrCustomEffect)
{
    Json::Value library(Json::objectValue);
    // The custom-effect names go into the library file under LightInfo[1].
    library["LightInfo"][1][0]["LightName"] = "Aurora";
    library["LightInfo"][1][1]["LightName"] = "Ember";
    ASSERT_TRUE(writejsonFile(folder_.Path() / "zelta_light.config", library));
    const struct
    {
        int mode;
        std::string name;
    } cases[] = {{3, "<light_effect_static>"}, {10, "Ember"}, {12, ""}};
    for (const auto& c : cases) {
        Json::Value entry = FactoryEntry();
        entry["LightInfo"]["SelectItem"] = c.mode;
        // Each case rewrites the profile, reloads it and refreshes the panel before the tip is
        // rebuilt, so the tip follows the new SelectItem.
        WriteProfile(entry);
        device_.ReloadProfile();
        device_.RefreshPanel();
        device_.UpdateLogoTip();
        EXPECT_EQ(page_.logoTip.first, "Logo");
        EXPECT_EQ(page_.logoTip.second, "<Light_Set>\n<Overall_Light_Set>" + c.name) << c.mode;
    }
}

TEST_F(MousePage, MacroAssignmentsOfDeletedMacrosReturnToTheirDefaults)
{
    WriteMacros({1, 1});
    Json::Value entry = FactoryEntry();
    // These are packed as in the key test: 0x700100 assigns macro 1, and 0x710500 assigns macro 5.
    entry["KeyList"][0]["Assignment"] = 0x700100; // macro 1: kept
    entry["KeyList"][1]["Assignment"] = 0x710500; // macro 5: gone
    Start(entry);
    // The summary's redraw count is kept so the test can check that pruning redraws it exactly
    // once.
    const int shown = page_.keySummaryShown;

    device_.PruneMacroAssignments();
    EXPECT_EQ(device_.GetKeyList()[0].current, (KeyAssignment{0, 0x70, 1, 0}));
    // The key whose macro is gone gets its default back, both in the device's list and in the
    // profile read from disk.
    EXPECT_EQ(device_.GetKeyList()[1].current, (KeyAssignment{1, 0x10, 0x02, 0x00}));
    EXPECT_EQ(device_.Profile().ReadKeyList()[1].current, (KeyAssignment{1, 0x10, 0x02, 0x00}));
    EXPECT_EQ(page_.keySummaryShown, shown + 1);
    EXPECT_EQ(page_.keySummary, device_.GetKeyList());
}

TEST_F(MousePage, ButtonReportsSetSlotAndStageOnly)
{
    Start(FactoryEntry());
    const struct
    {
        uint16_t value;
        uint8_t slot;
        uint8_t stage;
    } cases[] = {{0x1003, 3, 0}, {0x1142, 2, 4}, {0x1234, 2, 4}, {0x0402, 2, 4}, {0x1001, 1, 4}};
    for (const auto& c : cases) {
        device_.OnDeviceReport(c.value);
        EXPECT_EQ(device_.State().slot, c.slot) << std::hex << c.value;
        // Byte 12 of the raw settings holds the current stage, which the page shows as the active
        // stage.
        EXPECT_EQ(device_.RawSettings()[12], c.stage) << std::hex << c.value;
    }
    EXPECT_EQ(page_.ActiveStageShown(), 4);

    device_.Channel().SetConnected(false);
    device_.OnDeviceReport(0x1100);
    // With the channel closed, report 0x1100 leaves the stage at 4.
    EXPECT_EQ(device_.RawSettings()[12], 4) << "a closed channel takes no report";
}

} // namespace
} // namespace t47::test
