// The device service's keys on the simulated desk: a function reaches the firmware's key table
// and the profile (the next start reads it), and every refusal leaves keys, profile and firmware
// as they were.

#include "profiles/KeyCatalogue.h"
#include "profiles/AppFolders.h"
#include "profiles/TestFolder.h"
#include "service/HeadlessDesk.h"
#include "service/OwnerLoop.h"
#include "sim/SimDemoDevices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace t47::test {
namespace {

using namespace std::chrono_literals;
namespace type = assign::type;

// Reads the key table as three-byte entries of type, high byte and low byte. A trailing partial
// entry is ignored.
bool TableHolds(const std::vector<uint8_t>& table, KeyCode code)
{
    for (size_t at = 0; at + 3 <= table.size(); at += 3)
        if (table[at] == code.type && table[at + 1] == code.high && table[at + 2] == code.low)
            return true;
    return false;
}

class ServiceKeysTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ::setenv("XDG_DATA_HOME", (home_.Path() / "data").c_str(), 1);
        SetDefaultDataFolder(std::filesystem::path(T47_SOURCE_DIR) / "data" / "DefaultData");
        // Devices are plugged in before the desk starts, so discovery finds them. The mouse and
        // keyboard ids are looked up once for each test.
        demo_ = sim::PlugDemoDevices(backend_);
        desk_ = std::make_unique<service::HeadlessDesk>(backend_, loop_);
        ASSERT_TRUE(desk_->Start(20s));
        mouse_ = Service().Find("mouse").value;
        keyboard_ = Service().Find("keyboard").value;
    }
    void TearDown() override
    {
        desk_.reset();
        ::unsetenv("XDG_DATA_HOME");
        SetDefaultDataFolder({});
    }
    service::DeviceService& Service() { return desk_->Service(); }
    // A missing index records a non-fatal failure and returns a default KeyState, so the calling
    // test carries on.
    service::KeyState KeyOf(int device, int index)
    {
        for (const service::KeyState& key : Service().Keys(device).value)
            if (key.index == index)
                return key;
        ADD_FAILURE() << "no key " << index;
        return {};
    }

    TestFolder home_;
    sim::SimHidBackend backend_;
    sim::DemoDevices demo_;
    service::OwnerLoop loop_;
    std::unique_ptr<service::HeadlessDesk> desk_;
    int mouse_ = -1;
    int keyboard_ = -1;
};

TEST_F(ServiceKeysTest, AFunctionReachesTheFirmwareAndTheProfile)
{
    const KeyCode ctrlC{type::kKeyboard, 0x01, 0x06};
    // The code must be absent at first, so finding it later proves the write reached the firmware.
    ASSERT_FALSE(TableHolds(demo_.mouse->Firmware()->Memory().keyTable, ctrlC));
    const std::vector<service::KeyState> keys = Service().Keys(mouse_).value;
    ASSERT_GE(keys.size(), 5u);
    // The fifth key, whose default is a mouse-button code, is the one reassigned.
    const int back = keys[4].index;
    ASSERT_EQ(keys[4].defaults, (KeyCode{type::kMouseButton, 0x08, 0}));

    int changes = 0;
    // The comparison's bool adds 1 for each "keys" setting change.
    Service().Subscribe([&](const service::ServiceEvent& event) {
        changes += event.kind == service::ServiceEvent::Kind::SettingChanged && event.what == "keys";
    });
    ASSERT_TRUE(Service().SetKey(mouse_, back, ctrlC, service::kCallerCommandLine).Ok());
    // The event has been delivered by the time SetKey returns, before the firmware write is
    // finished.
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(desk_->FinishWrites(20s));
    EXPECT_TRUE(TableHolds(demo_.mouse->Firmware()->Memory().keyTable, ctrlC));
    EXPECT_EQ(KeyOf(mouse_, back).current, ctrlC);

    // The next start reads it from the profile.
    desk_.reset();
    service::OwnerLoop again;
    service::HeadlessDesk second(backend_, again);
    ASSERT_TRUE(second.Start(20s));
    // A second desk on the same backend reads the assignment back from the profile.
    const int mouse = second.Service().Find("mouse").value;
    bool found = false;
    for (const service::KeyState& key : second.Service().Keys(mouse).value)
        if (key.index == back) {
            EXPECT_EQ(key.current, ctrlC);
            found = true;
        }
    EXPECT_TRUE(found);
    // Restoring the default removes the code from the firmware's table again.
    ASSERT_TRUE(second.Service().DefaultKey(mouse, back, service::kCallerCommandLine).Ok());
    ASSERT_TRUE(second.FinishWrites(20s));
    EXPECT_FALSE(TableHolds(demo_.mouse->Firmware()->Memory().keyTable, ctrlC));
}

TEST_F(ServiceKeysTest, RefusalsChangeNothing)
{
    // The first mouse key is the left button. The keyboard's second key is used for the keyboard
    // cases.
    const int left = Service().Keys(mouse_).value.front().index;
    ASSERT_EQ(KeyOf(mouse_, left).current, assign::kMouseLeft);
    const int f1 = Service().Keys(keyboard_).value[1].index;
    struct Case
    {
        int device;
        int key;
        KeyCode code;
        service::Outcome outcome;
        std::string reasonPart;
    };
    // Each case pairs a request with its outcome and a fragment its reason must contain. The left
    // button cannot be changed, key 999 does not exist and macro 0 is unknown. Two codes cannot be
    // given, the keyboard takes no DPI or recoil function, and the pad is refused outright.
    const Case cases[] = {
        {mouse_, left, {type::kMouseButton, 0x08, 0}, service::Outcome::BadInput, "left mouse button"},
        {mouse_, 999, {type::kDisabled, 0, 0}, service::Outcome::BadInput, "no key number 999"},
        {mouse_, left + 1, {type::kMacro, 0, 0}, service::Outcome::BadInput, "no such macro"},
        {mouse_, left + 1, {type::kKeyboard, 0, 0xFE}, service::Outcome::BadInput, "cannot be given"},
        {mouse_, left + 1, {0x15, 1, 2}, service::Outcome::BadInput, "cannot be given"},
        {keyboard_, f1, {type::kDpi, 1, 0}, service::Outcome::NotSupported, "no DPI"},
        {keyboard_, f1, {type::kRecoil, 0, 0}, service::Outcome::NotSupported, "no DPI or recoil"},
        {Service().Find("pad").value, 0, {type::kDisabled, 0, 0}, service::Outcome::NotSupported, "only the keyboard"},
    };
    // Tables and key states are copied before the refusals so they can be compared afterwards.
    const std::vector<uint8_t> mouseTable = demo_.mouse->Firmware()->Memory().keyTable;
    const std::vector<uint8_t> keyboardTable = demo_.keyboard->Firmware()->Memory().keyTable;
    const auto mouseKeys = Service().Keys(mouse_).value;
    for (const Case& c : cases) {
        const service::Result result = Service().SetKey(c.device, c.key, c.code, service::kCallerCommandLine);
        EXPECT_EQ(result.outcome, c.outcome) << c.reasonPart << ": " << result.reason;
        EXPECT_NE(result.reason.find(c.reasonPart), std::string::npos) << result.reason;
        // A refusal must leave nothing queued for that device.
        EXPECT_EQ(Service().PendingWrites(c.device), 0u) << c.reasonPart;
    }
    // Any writes are finished before comparing, so a late write would still show up.
    ASSERT_TRUE(desk_->FinishWrites(20s));
    EXPECT_EQ(demo_.mouse->Firmware()->Memory().keyTable, mouseTable);
    EXPECT_EQ(demo_.keyboard->Firmware()->Memory().keyTable, keyboardTable);
    const auto after = Service().Keys(mouse_).value;
    ASSERT_EQ(after.size(), mouseKeys.size());
    for (size_t at = 0; at < after.size(); ++at)
        EXPECT_EQ(after[at].current, mouseKeys[at].current);
}

} // namespace
} // namespace t47::test
