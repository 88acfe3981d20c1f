// Recording captured events into macro rows: placement by capture mode, delays, auto-repeat, the
// stop click and the limits, on a clock the test moves by hand.

#include "hook/MacroRecorder.h"

#include <gtest/gtest.h>

namespace t47::hook {
namespace {

constexpr uint32_t kScanA = 0x1E;
constexpr uint32_t kScanB = 0x30;

// Starts at 1000, not zero, and only moves when a test adds to now.
struct ManualClock
{
    uint32_t now = 1000;
};

class MacroRecorderTest : public ::testing::Test
{
protected:
    // Sets only the scan code and the extended flag. A press becomes kKeyDown and a release
    // becomes kKeyUp.
    void Key(int mode, uint32_t scan, bool press, bool extended = false)
    {
        KeyHookRecord r;
        r.scanCode = scan;
        r.flags = extended ? kKeyFlagExtended : 0;
        recorder.OnKeyHookEvent(mode, press ? kKeyDown : kKeyUp, r);
    }
    // The X button number goes in the high 16 bits of mouseData. The default position 500,500 lies
    // outside the stop button set in the stop-click test.
    void Mouse(int mode, intptr_t message, int x = 500, int y = 500, uint16_t xButton = 0)
    {
        MouseHookRecord r;
        r.x = x;
        r.y = y;
        r.mouseData = static_cast<uint32_t>(xButton) << 16;
        recorder.OnMouseHookEvent(mode, message, r);
    }
    std::vector<std::string> Delays() const
    {
        std::vector<std::string> out;
        for (const MacroEvent& e : recorder.Rows())
            out.push_back(e.delay);
        return out;
    }

    ManualClock clock;
    // Declared after clock, so clock is built before the recorder can call the lambda. Each call
    // reads clock.now at that moment.
    MacroRecorder recorder{[this] { return clock.now; }};
};

TEST_F(MacroRecorderTest, PressPauseReleaseGivesDelaysOfEachDelayMode)
{
    struct Case
    {
        DelayMode mode;
        std::vector<std::string> delays;
    };
    for (const Case& c : {Case{DelayMode::Measured, {"300", "0"}}, Case{DelayMode::Constant, {"50", "50"}},
                          Case{DelayMode::None, {"0", "0"}}}) {
        // A new recorder for each case keeps rows from piling up across cases. The 40 ms added
        // before the press appears in no row, so only the 300 ms gap is measured.
        MacroRecorder fresh{[this] { return clock.now; }};
        fresh.Start(c.mode);
        KeyHookRecord a;
        a.scanCode = kScanA;
        clock.now += 40;
        fresh.OnKeyHookEvent(kModeAppend, kKeyDown, a);
        clock.now += 300;
        fresh.OnKeyHookEvent(kModeAppend, kKeyUp, a);
        ASSERT_EQ(fresh.Rows().size(), 2u);
        EXPECT_EQ(fresh.Rows()[0].action, "down");
        EXPECT_EQ(fresh.Rows()[0].button, 0x04); // usage of A
        EXPECT_EQ(fresh.Rows()[0].type, 10);
        EXPECT_EQ(fresh.Rows()[1].action, "up");
        std::vector<std::string> delays{fresh.Rows()[0].delay, fresh.Rows()[1].delay};
        EXPECT_EQ(delays, c.delays) << static_cast<int>(c.mode);
    }
}

// The key delay comes from the records' own stamps: 5300 - 5000 = 300, not the 60 the clock moved.
// The mouse row is then timed from the clock: 120 ms after the key-up arrived.
TEST_F(MacroRecorderTest, KeysStampedByTheirSourceAreAsFarApartAsTheSourceSays)
{
    // The press reached the UI late on a busy machine: 60 ms here, 300 ms at the X server.
    recorder.Start(DelayMode::Measured);
    KeyHookRecord a;
    a.scanCode = kScanA;
    a.time = 5000;
    clock.now += 250;
    recorder.OnKeyHookEvent(kModeAppend, kKeyDown, a);
    a.time = 5300;
    clock.now += 60;
    recorder.OnKeyHookEvent(kModeAppend, kKeyUp, a);
    // A mouse event has no stamp: the time it arrived counts.
    clock.now += 120;
    Mouse(kModeAppend, kLeftDown);
    EXPECT_EQ(Delays(), (std::vector<std::string>{"300", "120", "0"}));
}

TEST_F(MacroRecorderTest, AutoRepeatGivesOnePressAndModifiersAreType9)
{
    recorder.Start(DelayMode::None);
    // Three presses with no release count as one press, so rows are A down, A up and right Ctrl:
    // three in all.
    Key(kModeAppend, kScanA, true);
    Key(kModeAppend, kScanA, true);
    Key(kModeAppend, kScanA, true);
    Key(kModeAppend, kScanA, false);
    Key(kModeAppend, 0x1D, true, true); // right Ctrl
    ASSERT_EQ(recorder.Rows().size(), 3u);
    EXPECT_EQ(recorder.Rows()[2].type, 9);
    EXPECT_EQ(MacroEventTextId(recorder.Rows()[2]), "keyboard_key_RCtrl");
    // A key outside the key table adds nothing.
    Key(kModeAppend, 0x7F, true);
    EXPECT_EQ(recorder.Rows().size(), 3u);
}

TEST_F(MacroRecorderTest, StopClickAndRepeatedMouseMessagesAreNotRecorded)
{
    recorder.SetStopButton({10, 10, 90, 40});
    recorder.Start(DelayMode::None);
    // Right down, repeated right down, right up and back button give three rows. The left click at
    // 20,20 falls inside the stop button rect and is dropped.
    Mouse(kModeAppend, kRightDown);
    Mouse(kModeAppend, kRightDown); // same message again
    Mouse(kModeAppend, kRightUp);
    Mouse(kModeAppend, kXDown, 500, 500, kXButtonBack);
    Mouse(kModeAppend, kLeftDown, 20, 20); // on the stop button
    Mouse(kModeAppend, kLeftUp, 20, 20);
    ASSERT_EQ(recorder.Rows().size(), 3u);
    EXPECT_EQ(recorder.Rows()[2].button, 0x08);
    EXPECT_EQ(MacroEventTextId(recorder.Rows()[2]), "mouse_key_back");
    Mouse(kModeAppend, kLeftDown, 200, 200);
    EXPECT_EQ(recorder.Rows().size(), 4u);
}

TEST_F(MacroRecorderTest, ModesPlaceBeforeAfterAndReplaceTheSelectedRow)
{
    recorder.Start(DelayMode::Measured);
    Key(kModeAppend, kScanA, true);
    Key(kModeAppend, kScanA, false);
    // Rows are 0 = A down and 1 = A up. Before-mode puts B at 1, and the 70 ms gap lands on row 0
    // because that row now precedes B.
    recorder.Select(1);
    clock.now += 70;
    Key(kModeBefore, kScanB, true); // at 1, the selection follows the old row to 2
    EXPECT_EQ(recorder.Selected(), 2);
    EXPECT_EQ(recorder.Rows()[1].button, 0x05);
    EXPECT_EQ(recorder.Rows()[0].delay, "70"); // the row before the new one
    clock.now += 20;
    Key(kModeAfter, kScanB, false); // after row 2, selected
    EXPECT_EQ(recorder.Selected(), 3);
    EXPECT_EQ(recorder.Rows()[3].action, "up");
    EXPECT_EQ(recorder.Rows()[2].delay, "20");
    Key(kModeReplace, 0x39, true); // Space replaces the key of row 3, keeps "up"
    EXPECT_EQ(recorder.Rows()[3].button, 0x2C);
    EXPECT_EQ(recorder.Rows()[3].action, "up");
    EXPECT_EQ(recorder.Rows().size(), 4u);
    // With no row selected, after-mode adds nothing: the count stays 4.
    recorder.Select(-1);
    Key(kModeAfter, kScanA, true);
    EXPECT_EQ(recorder.Rows().size(), 4u);
}

TEST_F(MacroRecorderTest, LimitsOfRowsDelaysAndConstant)
{
    EXPECT_EQ(recorder.SetConstantDelay(70000), 65535);
    EXPECT_EQ(recorder.SetConstantDelay(-3), 0);
    // One free slot is left, so the press fills it and the release is dropped, leaving exactly
    // kMaxMacroRows.
    recorder.SetRows(std::vector<MacroEvent>(kMaxMacroRows - 1, MacroEvent{"down", 4, 10, "0"}));
    recorder.Start(DelayMode::Measured);
    Key(kModeAppend, kScanA, true);
    Key(kModeAppend, kScanA, false);
    EXPECT_EQ(recorder.Rows().size(), kMaxMacroRows);
    clock.now += 100000;
    recorder.SetRows({});
    recorder.Start(DelayMode::Measured);
    Key(kModeAppend, kScanA, true);
    // A gap of 100000 ms is stored as 65535, the same ceiling SetConstantDelay uses.
    clock.now += 100000;
    Key(kModeAppend, kScanA, false);
    EXPECT_EQ(recorder.Rows()[0].delay, "65535");
    EXPECT_EQ(ClampDelayText("70000"), 65535);
    EXPECT_EQ(ClampDelayText("0070"), 70);
    EXPECT_EQ(ClampDelayText(""), 0);
    // Only the leading digits count, and leading zeros are dropped.
    EXPECT_EQ(ClampDelayText("12x"), 12);
}

TEST(MouseEventTable, HandInsertedEventsFollowTheTable)
{
    struct Case
    {
        intptr_t message;
        int variant;
        int button;
        int type;
        const char* action;
    };
    for (const Case& c : {Case{0x201, 0, 1, 1, "down"}, Case{0x208, 0, 4, 1, "up"}, Case{0x20B, 0, 0x10, 1, "down"},
                          Case{0x20C, 1, 0x08, 1, "up"}, Case{0x200, 0, 300 & 0xFF, 4, "down"},
                          Case{0x200, 3, 300 & 0xFF, 5, "up"}}) {
        const std::optional<MacroEvent> e = InsertedMouseEvent(c.message, c.variant, 300);
        ASSERT_TRUE(e) << c.message;
        EXPECT_EQ(e->button, c.button) << c.message;
        EXPECT_EQ(e->type, c.type) << c.message;
        EXPECT_EQ(e->action, c.action) << c.message;
    }
    EXPECT_EQ(MacroEventTextId(*InsertedMouseEvent(0x200, 2, 5)), "mouse_move_to_up_text");
    // Variant 4 is past the table's variants, so no event is made.
    EXPECT_FALSE(InsertedMouseEvent(0x200, 4, 5));
}

} // namespace
} // namespace t47::hook
