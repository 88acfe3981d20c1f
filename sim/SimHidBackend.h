#pragma once
// The simulated HID backend: virtual interface nodes that tests and the demo mode plug in and
// pull out at run time. Thread-safe: discovery may enumerate while a test plugs or unplugs.

#include "sim/SimNode.h"
#include "transport/HidBackend.h"

#include <memory>
#include <mutex>
#include <vector>

namespace t47::sim {

class SimHidBackend final : public HidBackend {
public:
    /// Plugs a node in; its node path is assigned here ("/sim/hidN"). Returns the node.
    std::shared_ptr<SimNode> Plug(HidNodeInfo info, std::vector<uint8_t> descriptor,
                                  std::shared_ptr<SimFirmware> firmware);
    /// Pulls a node out: it disappears from enumeration and its open handles fail.
    void Unplug(const std::shared_ptr<SimNode>& node);
    void UnplugAll();
    size_t NodeCount() const;

    bool EnumerateNodes(std::vector<HidNodeInfo>& nodes) override;
    std::unique_ptr<HidNodeHandle> OpenNode(const std::string& nodePath, bool wantRead, bool wantWrite,
                                            bool exclusive) override;
    std::vector<uint8_t> NodeReportDescriptor(const std::string& nodePath) override;
    bool NodePresent(const std::string& nodePath) override { return Find(nodePath) != nullptr; }

private:
    std::shared_ptr<SimNode> Find(const std::string& nodePath) const;
    void Remove(const SimNode& node);

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<SimNode>> nodes_;
    int nextNumber_ = 0;
};

} // namespace t47::sim
