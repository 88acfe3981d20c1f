/*
 * Serves a parsed trace back as devices. The backend's State holds the trace, a played flag for
 * each event and a cursor for each node; every ReplayHandle shares it under its mutex, and each
 * handle also has its own answer queue behind its own mutex. A write or set-report on a handle is
 * matched against the recorded outputs for that node, and the input reports recorded after the
 * match are queued on the handle. Read waits on a condition variable until answers arrive, the
 * timeout passes or Abort is called.
 */
#include "transport/ReplayHidBackend.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace t47 {

struct ReplayHidBackend::State {
    PacketTraceData trace;
    std::vector<bool> played;  ///< per event: an output report already replayed
    std::map<std::string, size_t> cursors;  ///< per node: where the next match is looked for first
    std::vector<std::vector<uint8_t>> unmatched;
    mutable std::mutex mutex;

    // Linear search by path: returns the first node recorded with that path, or null.
    const TraceNode* Node(const std::string& path) const
    {
        for (const TraceNode& node : trace.nodes)
            if (node.info.nodePath == path)
                return &node;
        return nullptr;
    }

    // An event counts as output on `node` when it is not a read and its handle was opened on that
    // node. An event whose handle has no open line never matches.
    bool IsOutput(size_t index, const std::string& node) const
    {
        const TraceEvent& event = trace.events[index];
        if (event.direction == TraceDirection::In)
            return false;
        const auto handle = trace.handleNodes.find(event.handle);
        return handle != trace.handleNodes.end() && handle->second == node;
    }

    /// The recorded output report this write replays: the next one on the node with the same
    /// bytes, else (a poll repeated more often than recorded) the last one with them. npos: none.
    size_t Match(const std::string& node, const std::vector<uint8_t>& bytes) const
    {
        // Events before the cursor are still scanned so that `last` can fall back to them. For
        // example, with outputs at 3 and 9 and the cursor at 10, a repeat of event 9's bytes
        // returns 9 again.
        const auto cursor = cursors.find(node);
        const size_t from = cursor == cursors.end() ? 0 : cursor->second;
        size_t last = std::string::npos;
        for (size_t i = 0; i < trace.events.size(); ++i) {
            if (!IsOutput(i, node) || trace.events[i].bytes != bytes)
                continue;
            if (i >= from && !played[i])
                return i;
            last = i;
        }
        return last;
    }

    /// The input reports that followed output `index` on its recorded link, up to its next output.
    std::vector<std::vector<uint8_t>> AnswersTo(size_t index) const
    {
        std::vector<std::vector<uint8_t>> answers;
        const int handle = trace.events[index].handle;
        // Scans forward on the same recorded handle, skipping events on other handles, and stops
        // at that handle's next output.
        for (size_t i = index + 1; i < trace.events.size(); ++i) {
            const TraceEvent& event = trace.events[i];
            if (event.handle != handle)
                continue;
            if (event.direction != TraceDirection::In)
                break;
            answers.push_back(event.bytes);
        }
        return answers;
    }
};

namespace {

class ReplayHandle final : public HidNodeHandle {
public:
    ReplayHandle(std::shared_ptr<ReplayHidBackend::State> state, TraceNode node)
        : state_(std::move(state)), node_(std::move(node))
    {
    }

    HidNodeInfo Info() override { return node_.info; }
    std::vector<uint8_t> ReportDescriptor() override { return node_.descriptor; }

    int Read(uint8_t* buffer, size_t length, int timeoutMs) override
    {
        std::unique_lock lock(mutex_);
        auto ready = [&] { return aborted_ || !answers_.empty(); };
        // A negative timeout waits without limit; otherwise 0 is returned when nothing arrives in
        // time.
        if (timeoutMs < 0)
            wake_.wait(lock, ready);
        else if (!wake_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready))
            return 0;
        // Abort takes priority over queued answers: once the handle is aborted, every Read returns
        // -1.
        if (aborted_)
            return -1;
        const std::vector<uint8_t> answer = std::move(answers_.front());
        answers_.pop_front();
        const size_t copied = std::min(length, answer.size());
        std::memcpy(buffer, answer.data(), copied);
        return static_cast<int>(copied);
    }

    int Write(const uint8_t* buffer, size_t length, int /*timeoutMs*/) override
    {
        // A write fails only after Abort; an unmatched report still counts as fully written.
        return Replay(buffer, length) ? static_cast<int>(length) : -1;
    }

    bool SetOutputReport(const uint8_t* buffer, size_t length) override { return Replay(buffer, length); }

    void Abort() override
    {
        std::lock_guard lock(mutex_);
        aborted_ = true;
        wake_.notify_all();
    }

private:
    bool Replay(const uint8_t* buffer, size_t length)
    {
        {
            // The handle's own lock is released before the shared State lock is taken, so the two
            // mutexes are never held together.
            std::lock_guard lock(mutex_);
            if (aborted_)
                return false;
        }
        const std::vector<uint8_t> bytes(buffer, buffer + length);
        std::vector<std::vector<uint8_t>> answers;
        {
            std::lock_guard lock(state_->mutex);
            const size_t match = state_->Match(node_.info.nodePath, bytes);
            if (match == std::string::npos) {
                state_->unmatched.push_back(bytes);
                return true;  // the device took it and said nothing
            }
            // Marking the match played and moving the cursor past it makes the next identical
            // write go on to the following recording of those bytes.
            state_->played[match] = true;
            state_->cursors[node_.info.nodePath] = match + 1;
            answers = state_->AnswersTo(match);
        }
        std::lock_guard lock(mutex_);
        for (auto& answer : answers)
            answers_.push_back(std::move(answer));
        // Wakes a Read waiting on this handle; answers go only to the handle that wrote.
        wake_.notify_all();
        return true;
    }

    std::shared_ptr<ReplayHidBackend::State> state_;
    TraceNode node_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::vector<uint8_t>> answers_;
    bool aborted_ = false;
};

} // namespace

ReplayHidBackend::ReplayHidBackend(PacketTraceData trace) : state_(std::make_shared<State>())
{
    // played gets one flag per event, sized from the trace before it is moved into State.
    state_->played.assign(trace.events.size(), false);
    state_->trace = std::move(trace);
}

bool ReplayHidBackend::EnumerateNodes(std::vector<HidNodeInfo>& nodes)
{
    for (const TraceNode& node : state_->trace.nodes)
        nodes.push_back(node.info);
    // Appends to `nodes` without clearing it, and always reports success.
    return true;
}

std::unique_ptr<HidNodeHandle> ReplayHidBackend::OpenNode(const std::string& nodePath, bool, bool, bool)
{
    const TraceNode* node = state_->Node(nodePath);
    if (!node)
        return nullptr;
    // Each open gets its own TraceNode value and a new, empty answer queue; the open flags are
    // ignored.
    return std::make_unique<ReplayHandle>(state_, *node);
}

bool ReplayHidBackend::NodePresent(const std::string& nodePath)
{
    return state_->Node(nodePath) != nullptr;
}

std::vector<uint8_t> ReplayHidBackend::NodeReportDescriptor(const std::string& nodePath)
{
    const TraceNode* node = state_->Node(nodePath);
    return node ? node->descriptor : std::vector<uint8_t>();
}

size_t ReplayHidBackend::Unmatched() const
{
    std::lock_guard lock(state_->mutex);
    return state_->unmatched.size();
}

std::vector<std::vector<uint8_t>> ReplayHidBackend::UnmatchedReports() const
{
    std::lock_guard lock(state_->mutex);
    return state_->unmatched;
}

// Counts out and set events whose played flag is still false.
size_t ReplayHidBackend::Unplayed() const
{
    std::lock_guard lock(state_->mutex);
    size_t count = 0;
    for (size_t i = 0; i < state_->trace.events.size(); ++i)
        if (state_->trace.events[i].direction != TraceDirection::In && !state_->played[i])
            ++count;
    return count;
}

} // namespace t47
