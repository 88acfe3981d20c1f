#pragma once
// A recorded packet trace served as devices: the trace's nodes are listed with their identity
// and report descriptors, and a report written to a node that matches one the trace recorded
// brings back the input reports that followed it on the recorded link. A report the trace never
// saw is accepted without an answer and counted, so a test can tell a faithful replay.

#include "transport/PacketTrace.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace t47 {

class ReplayHidBackend final : public HidBackend {
public:
    explicit ReplayHidBackend(PacketTraceData trace);

    bool EnumerateNodes(std::vector<HidNodeInfo>& nodes) override;
    std::unique_ptr<HidNodeHandle> OpenNode(const std::string& nodePath, bool wantRead, bool wantWrite,
                                            bool exclusive) override;
    bool NodePresent(const std::string& nodePath) override;
    std::vector<uint8_t> NodeReportDescriptor(const std::string& nodePath) override;

    /// Reports written that the trace did not record on that node.
    size_t Unmatched() const;
    /// Those reports themselves, in the order written.
    std::vector<std::vector<uint8_t>> UnmatchedReports() const;
    /// Recorded output reports not replayed yet.
    size_t Unplayed() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace t47
