#pragma once
// One source of hot-plug news made of several ways to get it: the first that can start here is
// used (udev where it runs, else the device folder's watch). Discovery counts it as one source, so
// a system without udev still gets events instead of falling back to its 100 ms pass.

#include "transport/HotplugSource.h"

#include <vector>

namespace t47 {

class HotplugFallback final : public HotplugSource {
public:
    /// In order of preference; they must outlive this.
    explicit HotplugFallback(std::vector<HotplugSource*> choices) : choices_(std::move(choices)) {}

    bool StartEvents(Handler handler) override
    {
        for (HotplugSource* choice : choices_)
            if (choice->StartEvents(handler)) {
                running_ = choice;
                return true;
            }
        return false;
    }

    void StopEvents() override
    {
        if (running_ != nullptr)
            running_->StopEvents();
        running_ = nullptr;
    }

    /// The source in use, or none.
    const HotplugSource* Running() const { return running_; }

private:
    std::vector<HotplugSource*> choices_;
    HotplugSource* running_ = nullptr;
};

} // namespace t47
