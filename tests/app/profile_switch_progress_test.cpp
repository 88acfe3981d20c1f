// The profile switch writes a whole profile part by part, and the window shows how far it has come
// while it writes: shown before the first part leaves, advanced after each, gone at the end.

#include "MainWindowFixture.h"

#include "app/MainWndMessages.h"
#include "devices/CBrevantoKeyboardDevice.h"
#include "editors/CDeviceProfileUI.h"
#include "ui/CCircleProgressUI.h"

#include <algorithm>

namespace t47::test {
namespace {

constexpr int kKeyboardRow = 1;

TEST_F(MainWindowTest, AProfileSwitchShowsItsProgressPartByPart)
{
    auto keyboard = sim::PlugKeyboard(backend);
    ASSERT_TRUE(Pump([this] { return window->GetCurrentDevice() != nullptr; }));
    auto* device = dynamic_cast<CBrevantoKeyboardDevice*>(window->GetCurrentDevice());
    ASSERT_NE(device, nullptr);
    dispatcher.Advance(600); // first contact reads the keyboard's tables
    ASSERT_TRUE(device->DeviceTablesRead());
    QWidget* indicator = Find("setting_progress");
    auto* ring = window->FindControl<ui::CCircleProgressUI>(QStringLiteral("setting_progress_ring"));
    ASSERT_NE(indicator, nullptr);
    ASSERT_NE(ring, nullptr);
    EXPECT_FALSE(indicator->isVisible());

    CDeviceProfileUI* bar = Record(kKeyboardRow)->profileBar;
    ASSERT_TRUE(bar->AddProfile());
    ASSERT_TRUE(bar->SelectProfile(static_cast<int>(bar->List().State().items.size()) - 1, true));
    ASSERT_TRUE(Pump([this] { return dispatcher.TimerRunning(window.get(), kTimerProfileSwitch); }));
    keyboard->Firmware()->ClearRequests();

    // Each value the ring takes, with the parts the keyboard had been sent by then.
    struct Seen
    {
        int value;
        bool shown;
        bool settings;
        bool keyTable;
    };
    std::vector<Seen> seen;
    const auto sent = [&](Command command) {
        const auto requests = keyboard->Firmware()->Requests();
        return std::any_of(requests.begin(), requests.end(), [&](const CommandPacket& request) {
            return request.CommandCode() == static_cast<uint8_t>(command);
        });
    };
    QObject::connect(ring, &QProgressBar::valueChanged, ring, [&](int value) {
        seen.push_back(
            {value, indicator->isVisible(), sent(Command::WriteSettings), sent(Command::WriteKeyTable)});
    });

    dispatcher.Advance(kTimerProfileSwitchMs);
    ASSERT_TRUE(Pump([&] { return !indicator->isVisible(); }));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].value, 0);
    EXPECT_TRUE(seen[0].shown) << "shown before anything is written";
    EXPECT_FALSE(seen[0].settings);
    EXPECT_EQ(seen[1].value, 33);
    EXPECT_TRUE(seen[1].settings);
    EXPECT_FALSE(seen[1].keyTable);
    EXPECT_EQ(seen[2].value, 66);
    EXPECT_EQ(seen[3].value, 100);
    EXPECT_TRUE(seen[3].keyTable);
    EXPECT_FALSE(indicator->isVisible()) << "gone when the write is done";
}

} // namespace
} // namespace t47::test
