#pragma once
// The simulated HID backend: virtual interface nodes that tests and the demo mode plug in and
// pull out at run time. Thread-safe: discovery may enumerate while a test plugs or unplugs.
// It is also a hot-plug source, standing in for udev: every plug and unplug is announced to the
// handler at once, on the thread that plugged.

#include "sim/SimNode.h"
#include "transport/HidBackend.h"
#include "transport/HotplugSource.h"

#include <memory>
#include <mutex>
#include <vector>

namespace t47::sim {

class SimHidBackend final : public HidBackend, public HotplugSource {
public:
    /// How node numbers are handed out: always a new one, or the lowest free one as the kernel
    /// numbers hidraw nodes (so a replugged device may get the node path it had before).
    enum class Numbering { Increasing, LowestFree };

    /// Plugs a node in; its node path is assigned here ("/sim/hidN"). Returns the node.
    std::shared_ptr<SimNode> Plug(HidNodeInfo info, std::vector<uint8_t> descriptor,
                                  std::shared_ptr<SimFirmware> firmware);
    /// Pulls a node out: it disappears from enumeration and its open handles fail.
    void Unplug(const std::shared_ptr<SimNode>& node);
    void UnplugAll();
    size_t NodeCount() const;
    void SetNumbering(Numbering numbering);
    /// Off: StartEvents fails, as in a sandbox without udev.
    void SetEventsAvailable(bool available);

    bool EnumerateNodes(std::vector<HidNodeInfo>& nodes) override;
    std::unique_ptr<HidNodeHandle> OpenNode(const std::string& nodePath, bool wantRead, bool wantWrite,
                                            bool exclusive) override;
    std::vector<uint8_t> NodeReportDescriptor(const std::string& nodePath) override;
    bool NodePresent(const std::string& nodePath) override { return Find(nodePath) != nullptr; }
    /// The node path and the plug-in's instance number: a replug on the same path differs.
    std::string NodeIdentity(const std::string& nodePath) override;

    bool StartEvents(Handler handler) override;
    void StopEvents() override;

private:
    std::shared_ptr<SimNode> Find(const std::string& nodePath) const;
    void Remove(const SimNode& node);
    int NextNumberLocked();
    void Announce(HotplugEvent::Action action, const std::string& nodePath);

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<SimNode>> nodes_;
    int nextNumber_ = 0;
    uint64_t nextInstance_ = 1;
    uint64_t nextSequence_ = 1;
    Numbering numbering_ = Numbering::Increasing;

    std::mutex eventMutex_;  // held while the handler runs, so StopEvents can wait it out
    Handler handler_;
    bool eventsAvailable_ = true;
};

} // namespace t47::sim
