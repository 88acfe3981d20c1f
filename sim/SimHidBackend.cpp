/*
 * Keeps the list of plugged SimNodes and turns plugs and unplugs into hot-plug announcements.
 * mutex_ guards the node list and the numbering, while eventMutex_ guards the handler and the
 * sequence counter. Announce runs only after mutex_ is released, so a handler may enumerate or
 * open nodes. Opening a node wraps the node's shared handle state in an OwnedHandle that aborts it
 * on destruction. Every plug also gets a new instance number, which lets NodeIdentity tell a
 * replug on the same path apart.
 */
#include "sim/SimHidBackend.h"

#include <algorithm>

namespace t47::sim {
namespace {

/// A handle that forwards to the node's shared handle state, so the node can reach every
/// open handle while the backend hands out unique ownership.
class OwnedHandle final : public HidNodeHandle {
public:
    explicit OwnedHandle(std::shared_ptr<SimNodeHandle> inner) : inner_(std::move(inner)) {}
    // The node can still hold the shared state after this owner goes away, so the handle is
    // aborted explicitly rather than left to the shared pointer.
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
    std::shared_ptr<SimNode> node;
    {
        std::lock_guard lock(mutex_);
        // The number is picked under the lock, so two threads plugging at once cannot get the same
        // path.
        info.nodePath = "/sim/hid" + std::to_string(NextNumberLocked());
        node = std::make_shared<SimNode>(std::move(info), std::move(descriptor), std::move(firmware),
                                         nextInstance_++);
        // A node that unplugs itself goes through Remove and is announced once; the lambda
        // captures this, so the backend must outlive its nodes.
        node->onSelfUnplug = [this](SimNode& unplugged) { Remove(unplugged); };
        nodes_.push_back(node);
    }
    // Announced outside mutex_: a handler that calls back into Find or EnumerateNodes would
    // otherwise deadlock on the non-recursive mutex.
    Announce(HotplugEvent::Action::Added, node->Info().nodePath);
    return node;
}

int SimHidBackend::NextNumberLocked()
{
    if (numbering_ == Numbering::Increasing)
        return nextNumber_++;
    // Searches upward from 0 for a path no plugged node uses; with /sim/hid0 and /sim/hid2 plugged
    // it returns 1. The loop ends because the node list is finite.
    for (int number = 0;; ++number) {
        const std::string path = "/sim/hid" + std::to_string(number);
        if (std::none_of(nodes_.begin(), nodes_.end(),
                         [&](const std::shared_ptr<SimNode>& n) { return n->Info().nodePath == path; }))
            return number;
    }
}

void SimHidBackend::SetNumbering(Numbering numbering)
{
    std::lock_guard lock(mutex_);
    numbering_ = numbering;
}

void SimHidBackend::Remove(const SimNode& node)
{
    bool removed = false;
    {
        std::lock_guard lock(mutex_);
        // Matched by address, not path, so a newer node that reuses the path is never taken out;
        // removing a node that is already gone announces nothing.
        removed = std::erase_if(nodes_, [&](const std::shared_ptr<SimNode>& n) { return n.get() == &node; }) > 0;
    }
    if (removed)
        Announce(HotplugEvent::Action::Removed, node.Info().nodePath);
}

void SimHidBackend::Unplug(const std::shared_ptr<SimNode>& node)
{
    if (!node)
        return;
    node->MarkUnplugged();  // handles fail before the node is announced as gone
    Remove(*node);
}

void SimHidBackend::UnplugAll()
{
    std::vector<std::shared_ptr<SimNode>> all;
    {
        std::lock_guard lock(mutex_);
        // Swapping empties the list in one locked step; marking and announcing then run without
        // holding mutex_.
        all.swap(nodes_);
    }
    for (auto& node : all) {
        node->MarkUnplugged();
        Announce(HotplugEvent::Action::Removed, node->Info().nodePath);
    }
}

void SimHidBackend::SetEventsAvailable(bool available)
{
    std::lock_guard lock(eventMutex_);
    eventsAvailable_ = available;
}

bool SimHidBackend::StartEvents(Handler handler)
{
    std::lock_guard lock(eventMutex_);
    // When events are off this returns false and keeps whatever handler was stored before.
    if (!eventsAvailable_)
        return false;
    handler_ = std::move(handler);
    return true;
}

void SimHidBackend::StopEvents()
{
    std::lock_guard lock(eventMutex_);
    handler_ = nullptr;
}

void SimHidBackend::Announce(HotplugEvent::Action action, const std::string& nodePath)
{
    std::lock_guard lock(eventMutex_);
    if (!handler_)
        return;
    HotplugEvent event;
    event.action = action;
    event.nodePath = nodePath;
    // Sequence numbers start at 1 and advance only for delivered events, because the early return
    // above skips them when no handler is set.
    event.sequence = nextSequence_++;
    handler_(event);
}

std::string SimHidBackend::NodeIdentity(const std::string& nodePath)
{
    std::shared_ptr<SimNode> node = Find(nodePath);
    // An absent path gives an empty string. Example: the third node plugged, at /sim/hid0, gives
    // "/sim/hid0@3".
    return node ? nodePath + "@" + std::to_string(node->Instance()) : std::string();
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
    // Appends to the caller's vector without clearing it, and always reports success.
    for (const auto& node : nodes_)
        nodes.push_back(node->Info());
    return true;
}

// The read, write and exclusive flags are ignored: any plugged node opens as long as the node
// hands out a handle.
std::unique_ptr<HidNodeHandle> SimHidBackend::OpenNode(const std::string& nodePath, bool, bool, bool)
{
    std::shared_ptr<SimNode> node = Find(nodePath);
    if (!node)
        return nullptr;
    std::shared_ptr<SimNodeHandle> handle = node->OpenHandle();
    // A node that refuses a handle yields null, just as an unknown path does.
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
