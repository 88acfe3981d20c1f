// The profile switch writes a whole profile to the device: its settings, its macro image and its
// key table. Over a 2.4 GHz receiver that takes a second or more, so the write is not one long
// call: each part runs in a turn of the event loop of its own, the window repaints and answers in
// between, and "setting_progress" shows how far the write has come. A newer switch of the same
// device supersedes the parts not yet written (it writes everything again).
//
// The parts stay on the UI thread, where every device operation runs: the device's working copies
// and its page are not shared with another thread.

#include "app/CMainWnd.h"

#include "devices/CBrevantoUSBDevice.h"
#include "transport/Dispatcher.h"
#include "ui/CCircleProgressUI.h"

#include <QPointer>

namespace t47 {
namespace {

constexpr QLatin1String kProgressIndicator{"setting_progress"};
constexpr QLatin1String kProgressRing{"setting_progress_ring"};
constexpr int kFullRing = 100;

} // namespace

void CMainWnd::WriteProfileStepwise(CBrevantoUSBDevice& device)
{
    CBrevantoUSBDevice* target = &device;
    // The macro image goes before the key table: the key table refers to its positions, so the
    // other order leaves keys playing the old profile's macros until the image follows.
    auto steps = std::make_shared<const std::vector<WriteStep>>(std::vector<WriteStep>{
        [target] { target->SendSettings(); },
        [this, target] { WriteMacrosAndReport(*target); },
        [target] { target->SendKeyTable(); },
    });
    const int run = ++profileWriteRuns_;
    profileWrites_[target] = {run, 0, steps->size()};
    ShowProfileWriteProgress();
    RunProfileWriteStep(target, run, std::move(steps), 0);
}

void CMainWnd::RunProfileWriteStep(const CBrevantoUSBDevice* device, int run,
                                   std::shared_ptr<const std::vector<WriteStep>> steps, size_t next)
{
    QPointer<CMainWnd> self(this);
    dispatcher_.Post([self, device, run, steps = std::move(steps), next] {
        if (!self)
            return;
        const auto write = self->profileWrites_.find(device);
        if (write == self->profileWrites_.end() || write->second.run != run)
            return; // superseded by a newer switch of this device
        (*steps)[next]();
        // A step may show a message box and with it run the event loop: look the write up again.
        const auto after = self->profileWrites_.find(device);
        if (after == self->profileWrites_.end() || after->second.run != run)
            return;
        after->second.done = next + 1;
        if (after->second.done >= steps->size())
            self->profileWrites_.erase(after);
        self->ShowProfileWriteProgress();
        if (next + 1 < steps->size())
            self->RunProfileWriteStep(device, run, steps, next + 1);
    });
}

void CMainWnd::ShowProfileWriteProgress()
{
    QWidget* indicator = FindControl(kProgressIndicator);
    if (indicator == nullptr)
        return;
    size_t done = 0;
    size_t total = 0;
    for (const auto& [device, write] : profileWrites_) {
        done += write.done;
        total += write.total;
    }
    if (total == 0) {
        if (auto* ring = FindControl<ui::CCircleProgressUI>(QString(kProgressRing)))
            ring->setValue(kFullRing);
        indicator->hide();
        return;
    }
    indicator->show();
    if (auto* ring = FindControl<ui::CCircleProgressUI>(QString(kProgressRing))) {
        ring->setRange(0, kFullRing);
        ring->setValue(static_cast<int>(done * kFullRing / total));
    }
}

} // namespace t47
