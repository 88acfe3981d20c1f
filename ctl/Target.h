#pragma once
// What t47ctl asks of the device service, whether the service runs in this process (alone, or on
// the simulated devices) or in the running program behind the session bus. The commands are
// written against this interface only, so they do not care which it is.

#include "service/DeviceService.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace t47::ctl {

using service::Answer;
using service::Result;

class Target
{
  public:
    virtual ~Target() = default;

    virtual std::vector<service::DeviceSummary> Devices() = 0;
    virtual Answer<service::DeviceSummary> Describe(int id) = 0;
    virtual Answer<int> Find(std::string_view selector) = 0;

    virtual Answer<std::vector<service::ProfileSummary>> Profiles(int id) = 0;
    virtual Result UseProfile(int id, std::string_view name) = 0;
    virtual Result NewProfile(int id, std::string_view name) = 0;
    virtual Result CopyProfile(int id, std::string_view name, std::string_view newName) = 0;
    virtual Result RenameProfile(int id, std::string_view name, std::string_view newName) = 0;
    virtual Result DeleteProfile(int id, std::string_view name) = 0;
    virtual Result ExportProfile(int id, std::string_view name, const std::filesystem::path& file) = 0;
    virtual Result ImportProfile(int id, const std::filesystem::path& file) = 0;
    virtual Result ResetProfile(int id) = 0;

    virtual Answer<LightSetting> Lighting(int id) = 0;
    virtual Answer<std::vector<service::EffectInfo>> Effects(int id) = 0;
    virtual Result SetLighting(int id, const service::LightRequest& request) = 0;

    virtual Answer<service::DeviceService::DpiState> Dpi(int id) = 0;
    virtual Answer<int> SetDpi(int id, int dpi) = 0;
    virtual Result SetDpiStages(int id, const std::vector<int>& dpis) = 0;
    virtual Answer<int> ReportRate(int id) = 0;
    virtual Result SetReportRate(int id, int hertz) = 0;

    virtual Answer<std::vector<service::KeyState>> Keys(int id) = 0;
    virtual Answer<std::vector<std::string>> MacroNames(int id) = 0;
    virtual Result SetKey(int id, int index, KeyCode code) = 0;
    virtual Result DefaultKey(int id, int index) = 0;

    /// Waits until what the commands queued has reached the devices; the failure of a write
    /// (the device refused it, or went away) is the answer.
    virtual Result Finish() = 0;
    /// Follows the change events until `keepGoing` answers false (or the target ends).
    virtual void Watch(const std::function<bool(const service::ServiceEvent&)>& keepGoing) = 0;
};

} // namespace t47::ctl
