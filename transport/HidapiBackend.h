#pragma once
// Real HID devices on Linux: nodes are listed with hidapi (one entry per hidraw node), report
// descriptors come from sysfs, and reports travel on the hidraw node itself so that a blocked
// read can be released at once (poll on the node and an eventfd) when its link is closed.

#include "transport/HidBackend.h"

namespace t47 {

class HidapiBackend final : public HidBackend {
public:
    HidapiBackend();
    ~HidapiBackend() override;

    bool EnumerateNodes(std::vector<HidNodeInfo>& nodes) override;
    std::unique_ptr<HidNodeHandle> OpenNode(const std::string& nodePath, bool wantRead, bool wantWrite,
                                            bool exclusive) override;
    std::vector<uint8_t> NodeReportDescriptor(const std::string& nodePath) override;
    bool NodePresent(const std::string& nodePath) override;
    /// Device number plus the HID device's sysfs path: changes on every replug.
    std::string NodeIdentity(const std::string& nodePath) override;

private:
    bool initialised_ = false;
};

} // namespace t47
