/*
 * Emulates one HID node and the handles opened on it. An output report runs the write path: it
 * waits out any stall, then applies the simulated latency, then consumes one queued fault or late
 * answer. It then passes the report to the firmware and delivers each answer to every live handle,
 * stamped with the time it becomes readable. Reads take reports in queue order once they are
 * ready. Unplugging, whether ordered or reached by the write countdown, wakes stalled writers and
 * blocked readers so both return -1.
 */
#include "sim/SimNode.h"

#include "transport/CommandPacket.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace t47::sim {

using Clock = std::chrono::steady_clock;

SimNode::SimNode(HidNodeInfo info, std::vector<uint8_t> descriptor, std::shared_ptr<SimFirmware> firmware,
                 uint64_t instance)
    : info_(std::move(info)), descriptor_(std::move(descriptor)), firmware_(std::move(firmware)),
      instance_(instance)
{
}

std::shared_ptr<SimNodeHandle> SimNode::OpenHandle()
{
    if (!plugged_)
        return nullptr;
    auto handle = std::make_shared<SimNodeHandle>(shared_from_this());
    std::lock_guard lock(mutex_);
    // Expired handles are pruned on each open, so the list only holds handles that may still be
    // alive.
    std::erase_if(handles_, [](const std::weak_ptr<SimNodeHandle>& h) { return h.expired(); });
    handles_.push_back(handle);
    return handle;
}

void SimNode::InjectFault(Fault fault, int count)
{
    std::lock_guard lock(mutex_);
    // Faults queue in order, and each write consumes exactly one entry, whether or not the
    // firmware answers.
    for (int i = 0; i < count; ++i)
        faults_.push_back({fault, {}});
}

void SimNode::InjectLateAnswer(std::chrono::milliseconds delay, int count)
{
    std::lock_guard lock(mutex_);
    for (int i = 0; i < count; ++i)
        faults_.push_back({Fault::None, delay});
}

void SimNode::Stall(bool stalled)
{
    {
        std::lock_guard lock(mutex_);
        stalled_ = stalled;
    }
    stallChanged_.notify_all();
}

int SimNode::StalledWrites() const
{
    std::lock_guard lock(mutex_);
    return stalledWrites_;
}

void SimNode::WaitWhileStalled()
{
    std::unique_lock lock(mutex_);
    if (!stalled_)
        return;
    ++stalledWrites_;
    // The wait also ends on unplug; the caller then rechecks plugged_ and fails the write.
    stallChanged_.wait(lock, [this] { return !stalled_ || !plugged_; });
    --stalledWrites_;
}

void SimNode::UnplugAfterWrites(int writes)
{
    std::lock_guard lock(mutex_);
    // The count is relative: with 7 writes done, UnplugAfterWrites(2) unplugs on the 9th write. A
    // negative target never triggers.
    unplugAfterWrites_ = writeCount_ + writes;
}

void SimNode::MarkUnplugged()
{
    std::vector<std::shared_ptr<SimNodeHandle>> live;
    {
        std::lock_guard lock(mutex_);
        plugged_ = false;  // under the lock: a stalled write must not miss the wake-up
        stallChanged_.notify_all();
        for (auto& weak : handles_)
            if (auto handle = weak.lock())
                live.push_back(std::move(handle));
    }
    for (auto& handle : live)
        handle->Wake();
}

void SimNode::SendInputReport(const Report& report)
{
    if (plugged_)
        Deliver(report);
}

void SimNode::Deliver(const Report& report, std::chrono::microseconds extraDelay)
{
    // Every handle gets the same readyAt, computed before the lock is taken.
    const auto readyAt = Clock::now() + ReportLatency() + extraDelay;
    std::vector<std::shared_ptr<SimNodeHandle>> live;
    {
        std::lock_guard lock(mutex_);
        for (auto& weak : handles_)
            if (auto handle = weak.lock())
                live.push_back(std::move(handle));
    }
    for (auto& handle : live)
        handle->Enqueue(report, readyAt);
}

Report SimNode::ApplyFault(Report answer, Fault fault) const
{
    if (answer.size() < packet::kSize)
        return answer;
    switch (fault) {
    case Fault::WrongEcho:
        answer[packet::kCommandByte] ^= 0x40;
        // Flipping 0x40 could produce the no-device echo, which a host would read as a different
        // failure; 0x7E keeps it a plain wrong echo.
        if (answer[packet::kCommandByte] == packet::kNoDeviceEcho)
            answer[packet::kCommandByte] = 0x7E;
        break;
    case Fault::StatusRefused:
        answer[packet::kStatusByte] = packet::kStatusRefused;
        break;
    case Fault::StatusRejected:
        answer[packet::kStatusByte] = packet::kStatusRejected;
        break;
    case Fault::NoDevice:
        answer[packet::kCommandByte] = packet::kNoDeviceEcho;
        break;
    case Fault::None:
    case Fault::NoAnswer:
        break;
    }
    return answer;
}

int SimNode::AcceptOutputReport(const uint8_t* buffer, size_t length)
{
    if (!plugged_)
        return -1;
    WaitWhileStalled();
    // The node may have been unplugged while this write was stalled.
    if (!plugged_)
        return -1;
    if (const auto latency = ReportLatency(); latency.count() > 0)
        std::this_thread::sleep_for(latency);

    PendingFault fault;
    bool unplugNow = false;
    {
        std::lock_guard lock(mutex_);
        const int written = ++writeCount_;
        unplugNow = unplugAfterWrites_ >= 0 && written >= unplugAfterWrites_;
        if (!faults_.empty()) {
            fault = faults_.front();
            faults_.pop_front();
        }
    }
    if (unplugNow) {
        // The cable goes while the device is busy with this report: no answer ever comes.
        MarkUnplugged();
        if (onSelfUnplug)
            onSelfUnplug(*this);
        return static_cast<int>(length);
    }

    const Report request(buffer, buffer + length);
    std::vector<Report> answers = firmware_ ? firmware_->OnOutputReport(request) : std::vector<Report>{};
    // The firmware has already acted on the request, so its state changes stay in effect; only the
    // answers are dropped.
    if (fault.fault == Fault::NoAnswer)
        return static_cast<int>(length);
    for (Report& answer : answers)
        Deliver(ApplyFault(std::move(answer), fault.fault), fault.delay);
    return static_cast<int>(length);
}

SimNodeHandle::SimNodeHandle(std::shared_ptr<SimNode> node) : node_(std::move(node)) {}

void SimNodeHandle::Enqueue(const Report& report, Clock::time_point readyAt)
{
    {
        std::lock_guard lock(mutex_);
        // At the limit the oldest report is dropped, so a handle that is never read keeps only the
        // newest ones.
        if (queue_.size() >= kQueueLimit)
            queue_.pop_front();
        queue_.push_back({report, readyAt});
    }
    changed_.notify_all();
}

void SimNodeHandle::Wake()
{
    { std::lock_guard lock(mutex_); }  // a reader between its check and its wait must not miss this
    changed_.notify_all();
}

void SimNodeHandle::Abort()
{
    {
        std::lock_guard lock(mutex_);
        aborted_ = true;
    }
    changed_.notify_all();
}

int SimNodeHandle::Read(uint8_t* buffer, size_t length, int timeoutMs)
{
    std::unique_lock lock(mutex_);
    const bool forever = timeoutMs < 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
    for (;;) {
        if (aborted_ || !node_->Plugged())
            return -1;
        if (!queue_.empty()) {
            const auto readyAt = queue_.front().readyAt;
            if (readyAt <= Clock::now()) {
                Report report = std::move(queue_.front().report);
                queue_.pop_front();
                const size_t count = std::min(length, report.size());
                std::memcpy(buffer, report.data(), count);
                return static_cast<int>(count);
            }
            // The report is on its way: wait for its frame (or the deadline, whichever first).
            if (!forever && deadline <= readyAt) {
                changed_.wait_until(lock, deadline);
                if (Clock::now() >= deadline)
                    return 0;
            } else {
                changed_.wait_until(lock, readyAt);
            }
            continue;
        }
        if (forever) {
            changed_.wait(lock);
        } else if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && queue_.empty()) {
            return aborted_ || !node_->Plugged() ? -1 : 0;
        }
    }
}

int SimNodeHandle::Write(const uint8_t* buffer, size_t length, int /*timeoutMs*/)
{
    {
        std::lock_guard lock(mutex_);
        if (aborted_)
            return -1;
    }
    // The handle's lock is released before the node runs the write, so a stalled or slow write
    // does not block reads or aborts on this handle.
    return node_->AcceptOutputReport(buffer, length);
}

bool SimNodeHandle::SetOutputReport(const uint8_t* buffer, size_t length)
{
    // A write refused because the node is unplugged or the handle is aborted returns -1, which
    // makes this false.
    return Write(buffer, length, 1000) == static_cast<int>(length);
}

} // namespace t47::sim
