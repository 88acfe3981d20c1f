// t47ctl working alone: a change whose device goes away before it has it is not reported as done,
// and a device going away that the change did not touch does not fail it.

#include "ctl/LocalTarget.h"
#include "devices/MouseSettingsBlock.h"
#include "profiles/AppFolders.h"
#include "profiles/TestFolder.h"
#include "service/HeadlessDesk.h"
#include "service/OwnerLoop.h"
#include "sim/SimDemoDevices.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace t47::test {
namespace {

using namespace std::chrono_literals;

class LocalTargetTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ::setenv("XDG_DATA_HOME", (home_.Path() / "data").c_str(), 1);
        SetDefaultDataFolder(std::filesystem::path(T47_SOURCE_DIR) / "data" / "DefaultData");
        demo_ = sim::PlugDemoDevices(backend_);
        desk_ = std::make_unique<service::HeadlessDesk>(backend_, loop_);
        ASSERT_TRUE(desk_->Start(20s));
        target_ = std::make_unique<ctl::LocalTarget>(*desk_, loop_, 20s);
    }
    void TearDown() override
    {
        target_.reset();
        desk_.reset();
        ::unsetenv("XDG_DATA_HOME");
        SetDefaultDataFolder({});
    }

    TestFolder home_;
    sim::SimHidBackend backend_;
    sim::DemoDevices demo_;
    service::OwnerLoop loop_;
    std::unique_ptr<service::HeadlessDesk> desk_;
    std::unique_ptr<ctl::LocalTarget> target_;
};

TEST_F(LocalTargetTest, AnUnplugMidCommandIsNeverReportedAsDoneUnlessTheMouseHasIt)
{
    const int mouse = target_->Find("mouse").value;
    const service::DeviceService::DpiState before = target_->Dpi(mouse).value;
    ASSERT_TRUE(target_->SetDpi(mouse, 2000).Ok());
    // The strand may have sent the write already, or not: either answer must be true.
    demo_.mouse->UnplugAll();
    const service::Result finished = target_->Finish();
    const MouseSettingsBlock block = MouseSettingsBlock::Parse(demo_.mouse->Firmware()->Memory().settings);
    const bool mouseHasIt = block.stages[static_cast<size_t>(before.active)].dpiX * before.step == 2000;
    if (finished.Ok())
        EXPECT_TRUE(mouseHasIt) << "reported done, but the mouse never got it";
    else
        EXPECT_NE(finished.outcome, service::Outcome::BadInput) << finished.reason;
}

TEST_F(LocalTargetTest, AnotherDeviceGoingAwayDoesNotFailTheChange)
{
    const int mouse = target_->Find("mouse").value;
    ASSERT_TRUE(target_->SetReportRate(mouse, 500).Ok());
    demo_.pad->UnplugAll();
    const service::Result finished = target_->Finish();
    EXPECT_TRUE(finished.Ok()) << finished.reason;
    EXPECT_EQ(target_->ReportRate(mouse).value, 500);
}

} // namespace
} // namespace t47::test
