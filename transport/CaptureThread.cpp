#include "transport/CaptureThread.h"

#include "transport/DebugLog.h"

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
                             DiscoveryListener& listener)
    : backend_(backend), slots_(slots), dispatcher_(dispatcher), listener_(listener), probe_(backend)
{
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
    alive_ = std::make_shared<std::atomic<bool>>(true);
    thread_ = std::thread([this] { Run(); });
}

void CaptureThread::Stop()
{
    if (!thread_.joinable())
        return;
    // Calls already posted run on this (the UI) thread later; they see the flag and do nothing.
    *alive_ = false;
    stop_.Set();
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
    bool firstScan = true;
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
        CheckRemovals();
        if (stop_.WaitFor(passInterval_))
            break;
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

void CaptureThread::CheckRemovals()
{
    for (int slot : slots_.AttachedSlots()) {
        const std::optional<DeviceEntry> entry = slots_.Slot(slot);
        if (!entry || backend_.NodePresent(NodePathOf(entry->path)))
            continue;
        slots_.Release(slot);
        SendToUi([slot](DiscoveryListener& listener) { listener.OnDeviceRemoved(slot); });
    }
}

} // namespace t47
