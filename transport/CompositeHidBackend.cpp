/*
 * Presents an ordered list of backends as one. Listing gathers every backend's nodes into one
 * shared vector. The per-node queries ask the backends in the order they were added and take the
 * first useful answer: a handle, a non-empty descriptor or identity, or presence.
 */
#include "transport/CompositeHidBackend.h"

namespace t47 {

bool CompositeHidBackend::EnumerateNodes(std::vector<HidNodeInfo>& nodes)
{
    // One backend that cannot list (no hidraw access, say) does not hide the others.
    bool any = false;
    for (HidBackend* backend : backends_)
        any |= backend->EnumerateNodes(nodes);
    // An empty backend list counts as a successful listing of nothing.
    return any || backends_.empty();
}

std::unique_ptr<HidNodeHandle> CompositeHidBackend::OpenNode(const std::string& nodePath, bool wantRead,
                                                             bool wantWrite, bool exclusive)
{
    for (HidBackend* backend : backends_)
        if (auto handle = backend->OpenNode(nodePath, wantRead, wantWrite, exclusive))
            return handle;
    return nullptr;
}

std::vector<uint8_t> CompositeHidBackend::NodeReportDescriptor(const std::string& nodePath)
{
    // An empty descriptor means this backend has nothing for the path, so the next backend is
    // asked.
    for (HidBackend* backend : backends_)
        if (auto descriptor = backend->NodeReportDescriptor(nodePath); !descriptor.empty())
            return descriptor;
    return {};
}

int CompositeHidBackend::OpenError(const std::string& nodePath)
{
    // The error comes from the first backend that has the node, and a path no backend has reports
    // ENOENT.
    for (HidBackend* backend : backends_)
        if (backend->NodePresent(nodePath))
            return backend->OpenError(nodePath);
    return ENOENT;
}

bool CompositeHidBackend::NodePresent(const std::string& nodePath)
{
    for (HidBackend* backend : backends_)
        if (backend->NodePresent(nodePath))
            return true;
    return false;
}

std::string CompositeHidBackend::NodeIdentity(const std::string& nodePath)
{
    for (HidBackend* backend : backends_)
        if (std::string identity = backend->NodeIdentity(nodePath); !identity.empty())
            return identity;
    return {};
}

} // namespace t47
