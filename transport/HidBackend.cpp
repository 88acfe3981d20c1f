#include "transport/HidBackend.h"

#include "transport/HidReportDescriptor.h"

#include <cstdio>

namespace t47 {

std::string MakeCollectionPath(const HidNodeInfo& node, int collectionNumber)
{
    char identity[64];
    int used = std::snprintf(identity, sizeof identity, "#vid_%04x&pid_%04x", node.vendorId, node.productId);
    if (node.interfaceNumber >= 0)
        used += std::snprintf(identity + used, sizeof identity - used, "&mi_%02x", node.interfaceNumber & 0xFF);
    if (collectionNumber > 0)
        std::snprintf(identity + used, sizeof identity - used, "&col%02x", collectionNumber & 0xFF);
    return node.nodePath + identity;
}

std::string NodePathOf(const std::string& collectionPath)
{
    return collectionPath.substr(0, collectionPath.find('#'));
}

bool EnumerateCollectionPaths(HidBackend& backend, std::vector<std::string>& paths)
{
    std::vector<HidNodeInfo> nodes;
    if (!backend.EnumerateNodes(nodes))
        return false;
    for (const HidNodeInfo& node : nodes) {
        const std::vector<uint8_t> descriptor = backend.NodeReportDescriptor(node.nodePath);
        const HidDescriptorParse parse = ParseHidReportDescriptor(descriptor);
        // A node whose descriptor cannot be read or parsed is still listed once, so that it
        // behaves like an interface whose caps cannot be read: opening it fails.
        const size_t count = parse.ok ? parse.collections.size() : 1;
        if (count <= 1) {
            paths.push_back(MakeCollectionPath(node, 0));
            continue;
        }
        for (size_t i = 0; i < count; ++i)
            paths.push_back(MakeCollectionPath(node, static_cast<int>(i + 1)));
    }
    return true;
}

} // namespace t47
