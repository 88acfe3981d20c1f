#include "devices/NotificationLink.h"

#include "transport/CommandPacket.h"
#include "transport/ThreadName.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace t47 {
namespace {
// After a failed read (the device is going away) wait this long before reading again; the
// removal from discovery usually closes the link first.
constexpr std::chrono::milliseconds kRetryAfterFailure{100};
} // namespace

NotificationLink::NotificationLink(HidBackend& backend) : link_(backend) {}

NotificationLink::~NotificationLink()
{
    Close();
}

bool NotificationLink::Open(const std::string& path, Handler handler)
{
    Close();
    std::lock_guard lock(mutex_);
    if (!link_.Open(path, true, true, true, false))
        return false;
    handler_ = std::move(handler);
    attached_ = true;
    stop_.Reset();
    thread_ = std::thread([this] { Run(); });
    return true;
}

void NotificationLink::Close()
{
    std::lock_guard lock(mutex_);
    if (!thread_.joinable() && !attached_)
        return;
    stop_.Set();
    link_.Abort();  // releases the thread's blocked read
    if (thread_.joinable())
        thread_.join();
    link_.Close();
    attached_ = false;
}

void NotificationLink::Run()
{
    NameThisThread("t47-notify");
    std::vector<uint8_t> report(std::max<size_t>(link_.Caps().inputReportByteLength, 64), 0);
    while (!stop_.IsSet()) {
        size_t got = 0;
        if (!link_.ReadReport(report.data(), report.size(), &got, HidDevice::kInfinite)) {
            if (stop_.WaitFor(kRetryAfterFailure))
                break;
            continue;
        }
        if (got == 0 || !link_.UnpackReport(report.data(), got, HidReportType::Input))
            continue;
        const auto& items = link_.Report(HidReportType::Input).data;
        if (items.empty())
            continue;
        // In a collection with numbered reports the event is the first item of this report's
        // number. A collection that carries the command exchange as well (the headset's only
        // one) delivers every command answer here too, as each open handle of a node gets its
        // own copy of each input report: answers are no events.
        const bool numbered = items.front().reportId != 0;
        if (numbered && report[0] == packet::kReportId)
            continue;
        const auto own = std::find_if(items.begin(), items.end(), [&](const HidDataItem& item) {
            return !numbered || item.reportId == report[0];
        });
        if (own == items.end())
            continue;
        const HidDataItem& first = *own;
        const uint16_t usage = first.isButton ? (first.usages.empty() ? 0 : first.usages.front())
                                              : static_cast<uint16_t>(first.value);
        // A report with no usage is the release after an event: nothing happened.
        if (usage != 0 && handler_)
            handler_(usage);
    }
}

} // namespace t47
