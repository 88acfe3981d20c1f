#pragma once
// Real HID devices on Linux: nodes and their identity (vendor, product, firmware release,
// interface, strings) come from sysfs, report descriptors too, and reports travel on the hidraw
// node itself so that a blocked read can be released at once (poll on the node and an eventfd)
// when its link is closed.

#include "transport/HidBackend.h"
#include "transport/HidrawSysfs.h"

#include <memory>
#include <mutex>

namespace t47 {

/// Where the backend looks: the machine's own folders, or a tree laid out like them (tests).
struct HidrawFolders {
    std::string sysfsRoot;           ///< empty: the machine's /sys (through libudev when built with it)
    std::string devFolder = "/dev";  ///< where the hidraw nodes are
};

class HidapiBackend final : public HidBackend {
public:
    explicit HidapiBackend(HidrawFolders folders = {});
    ~HidapiBackend() override;

    bool EnumerateNodes(std::vector<HidNodeInfo>& nodes) override;
    std::unique_ptr<HidNodeHandle> OpenNode(const std::string& nodePath, bool wantRead, bool wantWrite,
                                            bool exclusive) override;
    int OpenError(const std::string& nodePath) override;
    std::vector<uint8_t> NodeReportDescriptor(const std::string& nodePath) override;
    bool NodePresent(const std::string& nodePath) override;
    /// Device number plus the HID device's sysfs path: changes on every replug.
    std::string NodeIdentity(const std::string& nodePath) override;

    /// Every node with all the kernel says about it (the hardware report's source).
    std::vector<HidrawIdentity> Identities();

private:
    bool FindIdentity(const std::string& nodePath, HidrawIdentity& identity);
    HidNodeInfo NodeInfoOf(const HidrawIdentity& identity) const;

    HidrawFolders folders_;
    std::mutex treeMutex_;  // the tree's reader is not shared between threads
    std::unique_ptr<SysfsTree> tree_;
};

} // namespace t47
