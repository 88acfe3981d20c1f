#include "transport/CaptureThread.h"

#include "transport/DebugLog.h"
#include "transport/ThreadName.h"

#include <condition_variable>
#include <mutex>

namespace t47 {
namespace {

/// Completion of one call handed to the UI thread.
struct SendState {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;

    void Finish()
    {
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        done.notify_all();
    }
};

} // namespace

CaptureThread::CaptureThread(HidBackend& backend, SlotList& slots, Dispatcher& dispatcher,
                             DiscoveryListener& listener, std::vector<HotplugSource*> hotplug)
    : backend_(backend), slots_(slots), dispatcher_(dispatcher), listener_(listener), sources_(std::move(hotplug)),
      probe_(backend)
{
    std::erase(sources_, nullptr);
}

CaptureThread::~CaptureThread()
{
    Stop();
}

void CaptureThread::Start()
{
    if (thread_.joinable())
        return;
    stop_.Reset();
    finished_ = false;
    {
        std::lock_guard lock(wakeMutex_);
        changePending_ = false;
    }
    alive_ = std::make_shared<std::atomic<bool>>(true);
    StartSources();
    thread_ = std::thread([this] { Run(); });
}

void CaptureThread::StartSources()
{
    startedSources_.clear();
    for (HotplugSource* source : sources_)
        if (source->StartEvents([this](const HotplugEvent& event) { OnHotplugEvent(event); }))
            startedSources_.push_back(source);
    // One source that cannot run (no udev here) leaves its devices to the 100 ms pass.
    eventDriven_ = !sources_.empty() && startedSources_.size() == sources_.size();
    if (DebugEnabled() && !sources_.empty())
        DebugWrite(eventDriven_ ? "hot-plug: events" : "hot-plug: 100 ms pass");
}

void CaptureThread::StopSources()
{
    for (HotplugSource* source : startedSources_)
        source->StopEvents();
    startedSources_.clear();
}

void CaptureThread::OnHotplugEvent(const HotplugEvent&)
{
    ++events_;
    {
        std::lock_guard lock(wakeMutex_);
        changePending_ = true;
    }
    wake_.notify_all();
}

void CaptureThread::WaitForNextPass(std::chrono::milliseconds interval)
{
    std::unique_lock lock(wakeMutex_);
    wake_.wait_for(lock, interval, [this] { return changePending_ || stop_.IsSet(); });
    changePending_ = false;
}

void CaptureThread::Stop()
{
    if (!thread_.joinable())
        return;
    // Calls already posted run on this (the UI) thread later; they see the flag and do nothing.
    *alive_ = false;
    StopSources();
    stop_.Set();
    {
        std::lock_guard lock(wakeMutex_);  // the thread is between its check and its wait, or waits
    }
    wake_.notify_all();
    thread_.join();
}

void CaptureThread::SendToUi(std::function<void(DiscoveryListener&)> call)
{
    auto state = std::make_shared<SendState>();
    std::shared_ptr<std::atomic<bool>> alive = alive_;
    DiscoveryListener* listener = &listener_;
    dispatcher_.Post([state, alive, listener, call = std::move(call)] {
        if (*alive)
            call(*listener);
        state->Finish();
    });
    // Wait for the handler, but give way to a stop request: the UI thread may be the one
    // stopping us, and it cannot run the handler while it waits for us.
    std::unique_lock lock(state->mutex);
    while (!state->finished && !stop_.IsSet())
        state->done.wait_for(lock, passInterval_);
}

void CaptureThread::Run()
{
    NameThisThread("t47-discovery");
    bool firstScan = true;
    bool lookedAgain = false;
    while (!stop_.IsSet()) {
        if (!slots_.AllSlotsClaimed()) {
            if (!Scan())
                break;  // the interfaces cannot be listed: hot-plug ends for this run
            ++scans_;
            if (firstScan) {
                firstScan = false;
                std::shared_ptr<std::atomic<bool>> alive = alive_;
                DiscoveryListener* listener = &listener_;
                dispatcher_.Post([alive, listener] {
                    if (*alive)
                        listener->OnFirstScan();
                });
            }
        }
        // After a removal in event mode, look again at once: a device replugged onto the same
        // node is to arrive now, not a second later.
        // Once in a row only, so that a node whose identity keeps changing cannot spin us.
        const bool freed = CheckRemovals();
        if (stop_.IsSet())
            break;
        if (freed && eventDriven_ && !lookedAgain) {
            lookedAgain = true;
            continue;
        }
        lookedAgain = false;
        WaitForNextPass(eventDriven_ ? backupInterval_ : passInterval_);
    }
    if (DebugEnabled())
        DebugWrite("抓取设备线程设定退出");
    finished_ = true;
}

bool CaptureThread::Scan()
{
    if (!probe_.EnumeratePaths())
        return false;
    while (const std::string* path = probe_.NextPath()) {
        if (stop_.IsSet())
            break;
        DeviceEntry candidate;
        candidate.vendorId = HidDevice::ParseVendorId(*path);
        candidate.productId = HidDevice::ParseProductId(*path);
        candidate.collectionNumber = HidDevice::ParseCollectionNumber(*path);
        candidate.interfaceNumber = HidDevice::ParseInterfaceNumber(*path);
        candidate.path = *path;
        if (!slots_.IsCandidate(candidate))
            continue;
        // Taken before the open: should the node be replaced in between, the identity check of
        // the next pass sees the difference and starts over.
        candidate.nodeIdentity = backend_.NodeIdentity(NodePathOf(*path));
        if (candidate.nodeIdentity.empty())
            continue;  // gone already
        if (!probe_.Open(*path, true, false, true, false))
            continue;  // tried again on the next pass
        candidate.vendorId = probe_.Attributes().vendorId;
        candidate.productId = probe_.Attributes().productId;
        candidate.usagePage = probe_.Caps().usagePage;
        candidate.usage = probe_.Caps().usage;
        probe_.Close();
        const int slot = slots_.ClaimSlot(candidate);
        if (slot >= 0)
            SendToUi([slot](DiscoveryListener& listener) { listener.OnDeviceArrived(slot); });
    }
    probe_.ReleasePaths();
    return true;
}

bool CaptureThread::CheckRemovals()
{
    bool freed = false;
    for (int slot : slots_.AttachedSlots()) {
        const std::optional<DeviceEntry> entry = slots_.Slot(slot);
        if (!entry || backend_.NodeIdentity(NodePathOf(entry->path)) == entry->nodeIdentity)
            continue;
        // Gone, or another device on the same node path: either way this one has left.
        slots_.Release(slot);
        freed = true;
        SendToUi([slot](DiscoveryListener& listener) { listener.OnDeviceRemoved(slot); });
    }
    return freed;
}

} // namespace t47
