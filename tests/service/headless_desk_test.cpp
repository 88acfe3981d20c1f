// The devices without a window: discovery finds the simulated desk, the desk gives each device its
// profile list and first contact, and the service's operations reach the firmware and the
// profile files as they do from the window.

#include "devices/MouseSettingsBlock.h"
#include "profiles/AppFolders.h"
#include "profiles/JsonFileIO.h"
#include "profiles/TestFolder.h"
#include "service/HeadlessDesk.h"
#include "service/OwnerLoop.h"
#include "sim/SimDemoDevices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace t47::test {
namespace {

using namespace std::chrono_literals;

class HeadlessDeskTest : public ::testing::Test
{
  protected:
    // Points XDG_DATA_HOME at the test's own folder, overwriting any existing value, so profiles
    // the desk writes land there. Default data is read from the source tree.
    void SetUp() override
    {
        ::setenv("XDG_DATA_HOME", (home_.Path() / "data").c_str(), 1);
        SetDefaultDataFolder(std::filesystem::path(T47_SOURCE_DIR) / "data" / "DefaultData");
    }
    void TearDown() override
    {
        // The desk is destroyed before the variable and the default data folder are cleared.
        desk_.reset();
        ::unsetenv("XDG_DATA_HOME");
        SetDefaultDataFolder({});
    }

    TestFolder home_;
    // Backend and loop are declared before desk_, so they are destroyed after it.
    sim::SimHidBackend backend_;
    service::OwnerLoop loop_;
    std::unique_ptr<service::HeadlessDesk> desk_;
};

TEST_F(HeadlessDeskTest, FindsTheDeskAndItsChangesReachTheMouseAndItsProfile)
{
    // The demo devices are plugged in before the desk is made, so its Start can discover them
    // within the 20-second limit.
    const sim::DemoDevices demo = sim::PlugDemoDevices(backend_);
    desk_ = std::make_unique<service::HeadlessDesk>(backend_, loop_);
    ASSERT_TRUE(desk_->Start(20s));
    service::DeviceService& service = desk_->Service();

    std::set<std::string> kinds;
    for (const service::DeviceSummary& device : service.Devices())
        kinds.insert(device.kindWord);
    // All four demo kinds are found, and the mouse is joined through a receiver.
    EXPECT_EQ(kinds, (std::set<std::string>{"keyboard", "mouse", "pad", "headset"}));
    const service::Answer<int> mouse = service.Find("mouse");
    ASSERT_TRUE(mouse.Ok()) << mouse.result.reason;
    EXPECT_EQ(service.Describe(mouse.value).value.link, "receiver");

    const service::Answer<int> dpi = service.SetDpi(mouse.value, 2350, service::kCallerCommandLine);
    ASSERT_TRUE(dpi.Ok()) << dpi.result.reason;
    ASSERT_TRUE(desk_->FinishWrites(20s));
    const int active = service.Dpi(mouse.value).value.active;
    const auto settings = demo.mouse->Firmware()->Memory().settings;
    const MouseSettingsBlock block = MouseSettingsBlock::Parse(settings);
    // The firmware stores the stage in steps, so steps times the step size must give back exactly
    // 2350.
    EXPECT_EQ(block.stages[static_cast<size_t>(active)].dpiX * service.Dpi(mouse.value).value.step, 2350);

    // A second program start reads what the first left in the profile.
    const std::string profile = service.Describe(mouse.value).value.profile;
    // The first desk is destroyed before a second one starts on the same backend with a fresh
    // loop, as a second program start would.
    desk_.reset();
    service::OwnerLoop again;
    service::HeadlessDesk second(backend_, again);
    ASSERT_TRUE(second.Start(20s));
    const service::Answer<int> found = second.Service().Find("mouse");
    ASSERT_TRUE(found.Ok());
    EXPECT_EQ(second.Service().Describe(found.value).value.profile, profile);
    const service::DeviceService::DpiState state = second.Service().Dpi(found.value).value;
    // The second desk reports the same profile, and its active stage still holds 2350.
    EXPECT_EQ(state.stages[static_cast<size_t>(state.active)], 2350);
}

TEST_F(HeadlessDeskTest, WithoutDevicesNothingIsFound)
{
    desk_ = std::make_unique<service::HeadlessDesk>(backend_, loop_);
    ASSERT_TRUE(desk_->Start(20s));
    EXPECT_TRUE(desk_->Service().Devices().empty());
    // With no devices, even the empty selector finds nothing.
    EXPECT_EQ(desk_->Service().Find("").result.outcome, service::Outcome::NoDevice);
}

} // namespace
} // namespace t47::test
