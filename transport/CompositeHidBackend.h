#pragma once
// Several backends seen as one: the demo mode lists the simulated devices beside the real ones.
// Node paths of different backends never collide ("/dev/hidrawN", "/sim/hidN").

#include "transport/HidBackend.h"

#include <vector>

namespace t47 {

class CompositeHidBackend final : public HidBackend {
public:
    /// Backends are asked in the order added; they must outlive this object.
    void Add(HidBackend& backend) { backends_.push_back(&backend); }

    bool EnumerateNodes(std::vector<HidNodeInfo>& nodes) override;
    std::unique_ptr<HidNodeHandle> OpenNode(const std::string& nodePath, bool wantRead, bool wantWrite,
                                            bool exclusive) override;
    std::vector<uint8_t> NodeReportDescriptor(const std::string& nodePath) override;
    int OpenError(const std::string& nodePath) override;
    bool NodePresent(const std::string& nodePath) override;
    std::string NodeIdentity(const std::string& nodePath) override;

private:
    std::vector<HidBackend*> backends_;
};

} // namespace t47
