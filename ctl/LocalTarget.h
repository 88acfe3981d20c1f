#pragma once
// The target of t47ctl when it does the work itself: the device service of a HeadlessDesk in this
// process (on the machine's devices, or on the simulated ones with --demo). Requests are made as
// the command line; a write that fails while the commands finish is remembered and answered by
// Finish.

#include "ctl/Target.h"

#include <chrono>
#include <set>

namespace t47::service {
class HeadlessDesk;
class OwnerLoop;
} // namespace t47::service

namespace t47::ctl {

class LocalTarget final : public Target
{
  public:
    LocalTarget(service::HeadlessDesk& desk, service::OwnerLoop& loop,
                std::chrono::milliseconds writeTimeout = std::chrono::seconds(30));
    ~LocalTarget() override;

    std::vector<service::DeviceSummary> Devices() override;
    Answer<service::DeviceSummary> Describe(int id) override;
    Answer<int> Find(std::string_view selector) override;

    Answer<std::vector<service::ProfileSummary>> Profiles(int id) override;
    Result UseProfile(int id, std::string_view name) override;
    Result NewProfile(int id, std::string_view name) override;
    Result CopyProfile(int id, std::string_view name, std::string_view newName) override;
    Result RenameProfile(int id, std::string_view name, std::string_view newName) override;
    Result DeleteProfile(int id, std::string_view name) override;
    Result ExportProfile(int id, std::string_view name, const std::filesystem::path& file) override;
    Result ImportProfile(int id, const std::filesystem::path& file) override;
    Result ResetProfile(int id) override;

    Answer<LightSetting> Lighting(int id) override;
    Answer<std::vector<service::EffectInfo>> Effects(int id) override;
    Result SetLighting(int id, const service::LightRequest& request) override;

    Answer<service::DeviceService::DpiState> Dpi(int id) override;
    Answer<int> SetDpi(int id, int dpi) override;
    Result SetDpiStages(int id, const std::vector<int>& dpis) override;
    Answer<int> ReportRate(int id) override;
    Result SetReportRate(int id, int hertz) override;

    Answer<std::vector<service::KeyState>> Keys(int id) override;
    Answer<std::vector<std::string>> MacroNames(int id) override;
    Result SetKey(int id, int index, KeyCode code) override;
    Result DefaultKey(int id, int index) override;

    Result Finish() override;
    void Watch(const std::function<bool(const service::ServiceEvent&)>& keepGoing) override;

  private:
    service::DeviceService& Service();

    service::HeadlessDesk& desk_;
    service::OwnerLoop& loop_;
    std::chrono::milliseconds writeTimeout_;
    int subscription_ = 0;
    /// Notes a device a change went to, and passes the result on.
    Result Changed(int id, Result result);

    std::string failedWrite_; ///< the first part asked for here that failed, empty while none did
    std::set<int> changed_;   ///< devices a change went to
    std::set<int> removed_;   ///< devices that went away meanwhile
};

} // namespace t47::ctl
