#include "sim/SimHidBackend.h"

#include <algorithm>

namespace t47::sim {
namespace {

/// A handle that forwards to the node's shared handle state, so the node can reach every
/// open handle while the backend hands out unique ownership.
class OwnedHandle final : public HidNodeHandle {
public:
    explicit OwnedHandle(std::shared_ptr<SimNodeHandle> inner) : inner_(std::move(inner)) {}
    ~OwnedHandle() override { inner_->Abort(); }
    HidNodeInfo Info() override { return inner_->Info(); }
    std::vector<uint8_t> ReportDescriptor() override { return inner_->ReportDescriptor(); }
    int Read(uint8_t* buffer, size_t length, int timeoutMs) override
    {
        return inner_->Read(buffer, length, timeoutMs);
    }
    int Write(const uint8_t* buffer, size_t length, int timeoutMs) override
    {
        return inner_->Write(buffer, length, timeoutMs);
    }
    bool SetOutputReport(const uint8_t* buffer, size_t length) override
    {
        return inner_->SetOutputReport(buffer, length);
    }
    void Abort() override { inner_->Abort(); }

private:
    std::shared_ptr<SimNodeHandle> inner_;
};

} // namespace

std::shared_ptr<SimNode> SimHidBackend::Plug(HidNodeInfo info, std::vector<uint8_t> descriptor,
                                             std::shared_ptr<SimFirmware> firmware)
{
    std::lock_guard lock(mutex_);
    info.nodePath = "/sim/hid" + std::to_string(nextNumber_++);
    auto node = std::make_shared<SimNode>(std::move(info), std::move(descriptor), std::move(firmware));
    node->onSelfUnplug = [this](SimNode& unplugged) { Remove(unplugged); };
    nodes_.push_back(node);
    return node;
}

void SimHidBackend::Remove(const SimNode& node)
{
    std::lock_guard lock(mutex_);
    std::erase_if(nodes_, [&](const std::shared_ptr<SimNode>& n) { return n.get() == &node; });
}

void SimHidBackend::Unplug(const std::shared_ptr<SimNode>& node)
{
    if (!node)
        return;
    Remove(*node);
    node->MarkUnplugged();
}

void SimHidBackend::UnplugAll()
{
    std::vector<std::shared_ptr<SimNode>> all;
    {
        std::lock_guard lock(mutex_);
        all.swap(nodes_);
    }
    for (auto& node : all)
        node->MarkUnplugged();
}

size_t SimHidBackend::NodeCount() const
{
    std::lock_guard lock(mutex_);
    return nodes_.size();
}

std::shared_ptr<SimNode> SimHidBackend::Find(const std::string& nodePath) const
{
    std::lock_guard lock(mutex_);
    auto it = std::find_if(nodes_.begin(), nodes_.end(),
                           [&](const std::shared_ptr<SimNode>& n) { return n->Info().nodePath == nodePath; });
    return it == nodes_.end() ? nullptr : *it;
}

bool SimHidBackend::EnumerateNodes(std::vector<HidNodeInfo>& nodes)
{
    std::lock_guard lock(mutex_);
    for (const auto& node : nodes_)
        nodes.push_back(node->Info());
    return true;
}

std::unique_ptr<HidNodeHandle> SimHidBackend::OpenNode(const std::string& nodePath, bool, bool, bool)
{
    std::shared_ptr<SimNode> node = Find(nodePath);
    if (!node)
        return nullptr;
    std::shared_ptr<SimNodeHandle> handle = node->OpenHandle();
    if (!handle)
        return nullptr;
    return std::make_unique<OwnedHandle>(std::move(handle));
}

std::vector<uint8_t> SimHidBackend::NodeReportDescriptor(const std::string& nodePath)
{
    std::shared_ptr<SimNode> node = Find(nodePath);
    return node ? node->Descriptor() : std::vector<uint8_t>{};
}

} // namespace t47::sim
