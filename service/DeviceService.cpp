// The device service's registry, its events and the write queue that feeds each device's strand.
// The operations on profiles, lighting and the mouse are in ServiceProfiles.cpp,
// ServiceLighting.cpp and ServiceMouse.cpp.

#include "service/DeviceService.h"

#include "devices/CBrevantoUSBDevice.h"
#include "profiles/ProfileList.h"
#include "profiles/TextHelpers.h"
#include "service/DeviceStrand.h"
#include "transport/CommandChannel.h"
#include "transport/Dispatcher.h"

#include <algorithm>
#include <charconv>

namespace t47::service {
namespace {

// Maps a device's kind name to what summaries show: the number in `kind`, the word that picks the
// device in a selector, a display name and the features listed as supported.
struct KindWords
{
    std::string_view kindName; ///< the device folder's name
    int kind;
    std::string_view word;
    std::string_view name;
    std::vector<std::string_view> supports;
};

const std::array<KindWords, 4> kKinds = {{
    {"keyboard", 1, "keyboard", "Keyboard", {"profiles", "lighting", "keys", "macros"}},
    {"mouse", 2, "mouse", "Mouse", {"profiles", "lighting", "keys", "macros", "dpi", "rate", "recoil"}},
    {"MousePad", 3, "pad", "Mouse pad", {"profiles", "lighting"}},
    {"HD", 7, "headset", "Headset", {"profiles", "lighting"}},
}};

// Compares exactly, and case-sensitively, against KindName(); gives nullptr for a kind that kKinds
// does not list.
const KindWords* KindOf(const CBrevantoUSBDevice& device)
{
    for (const KindWords& kind : kKinds)
        if (kind.kindName == device.KindName())
            return &kind;
    return nullptr;
}

// The wired link is asked first. With neither link open, the firmware is reported as 0.
uint16_t FirmwareOf(CBrevantoUSBDevice& device)
{
    CommandChannel& channel = device.Channel();
    if (channel.WiredLink().IsOpen())
        return channel.WiredLink().Attributes().versionNumber;
    if (channel.ReceiverLink().IsOpen())
        return channel.ReceiverLink().Attributes().versionNumber;
    return 0;
}

bool ContainsIgnoreCase(std::string_view text, std::string_view part)
{
    // An empty part, or one longer than the text, never matches; otherwise every start position is
    // tried.
    if (part.empty() || part.size() > text.size())
        return false;
    for (size_t at = 0; at + part.size() <= text.size(); ++at)
        if (EqualsIgnoreCase(text.substr(at, part.size()), part))
            return true;
    return false;
}

} // namespace

DeviceService::DeviceService(Dispatcher& owner) : owner_(owner) {}

DeviceService::~DeviceService()
{
    Stop();
}

// --- devices ---------------------------------------------------------------------------------------

int DeviceService::AddDevice(CBrevantoUSBDevice& device, ProfileList& profiles)
{
    // Adding the same device again returns its existing id and creates no second entry or strand.
    if (const int known = IdOf(device); known >= 0)
        return known;
    // An id is the entry's position in entries_. Each device gets its own strand, named after its
    // kind.
    const int id = static_cast<int>(entries_.size());
    Entry entry;
    entry.device = &device;
    entry.profiles = &profiles;
    entry.strand = std::make_unique<DeviceStrand>("t47-dev-" + device.KindName());
    entries_.push_back(std::move(entry));
    NoteConnection(device);
    return id;
}

void DeviceService::NoteConnection(CBrevantoUSBDevice& device)
{
    const int id = IdOf(device);
    if (id < 0)
        return;
    Entry& entry = entries_[static_cast<size_t>(id)];
    const bool connected = device.Channel().IsConnected();
    // An event fires only when the connected state changes, so repeated calls that find the same
    // state emit nothing.
    if (connected == entry.connected)
        return;
    entry.connected = connected;
    if (!connected) {
        // What was queued for the device that went is not written to the one that comes next.
        for (const WritePart& part : entry.queue)
            entry.strand->Cancel(part.batch);
        entry.queue.clear();
        entry.batches.clear();
    }
    Emit({connected ? ServiceEvent::Kind::DeviceAdded : ServiceEvent::Kind::DeviceRemoved, id});
}

std::vector<DeviceSummary> DeviceService::Devices() const
{
    std::vector<DeviceSummary> devices;
    // Disconnected entries are left out, so the ids can have gaps. With entries 0, 1 and 2 and
    // device 1 unplugged, the list holds ids 0 and 2.
    for (size_t id = 0; id < entries_.size(); ++id)
        if (entries_[id].device->Channel().IsConnected())
            devices.push_back(Summarise(static_cast<int>(id), entries_[id]));
    return devices;
}

Answer<DeviceSummary> DeviceService::Describe(int id) const
{
    const Answer<const Entry*> entry = Connected(id);
    if (!entry.Ok())
        return {entry.result};
    return {Result::Done(), Summarise(id, *entry.value)};
}

DeviceSummary DeviceService::Summarise(int id, const Entry& entry) const
{
    CBrevantoUSBDevice& device = *entry.device;
    DeviceSummary summary;
    summary.id = id;
    // A kind that kKinds does not list leaves kind, kindWord, name and supports at their defaults.
    if (const KindWords* kind = KindOf(device)) {
        summary.kind = kind->kind;
        summary.kindWord = kind->word;
        summary.name = kind->name;
        summary.supports.assign(kind->supports.begin(), kind->supports.end());
    }
    const bool receiver = device.Channel().ReceiverMode();
    summary.link = receiver ? "receiver" : "wired";
    // In receiver mode the path comes from the receiver link; otherwise it comes from the wired
    // link.
    summary.path = (receiver ? device.Channel().ReceiverLink() : device.Channel().WiredLink()).DevicePath();
    summary.firmware = FirmwareOf(device);
    const ProfileList& profiles = *entry.profiles;
    const int selected = profiles.GetSelectedIndex();
    // A selected index that lies outside the profile names leaves the profile empty.
    if (selected >= 0 && static_cast<size_t>(selected) < profiles.Names().size())
        summary.profile = profiles.Names()[static_cast<size_t>(selected)];
    return summary;
}

Answer<int> DeviceService::Find(std::string_view selector) const
{
    const std::vector<DeviceSummary> devices = Devices();
    // Selectors are tried in order. An empty one picks the only connected device. A whole number
    // picks that id. Then comes an exact kind word (ignoring case) or an exact path. Only when
    // none of those fits, a part of the name or path counts, ignoring case.
    if (selector.empty()) {
        if (devices.size() == 1)
            return {Result::Done(), devices.front().id};
        return {Result::Fail(devices.empty() ? Outcome::NoDevice : Outcome::BadInput,
                             devices.empty() ? "no device is connected"
                                             : "more than one device is connected: name one")};
    }
    int number = -1;
    // The number must use the whole selector: "2" is an id, while "2a" is matched as text.
    if (std::from_chars(selector.data(), selector.data() + selector.size(), number).ptr ==
        selector.data() + selector.size()) {
        for (const DeviceSummary& device : devices)
            if (device.id == number)
                return {Result::Done(), number};
        return {Result::Fail(Outcome::NoDevice, "no device number " + std::string(selector))};
    }
    std::vector<int> fitting;
    for (const DeviceSummary& device : devices)
        if (EqualsIgnoreCase(device.kindWord, selector) || device.path == selector)
            fitting.push_back(device.id);
    // Example: with a mouse and a keyboard connected, "mou" matches no kind word or path exactly,
    // then fits the name "Mouse" only, so that device's id is returned.
    if (fitting.empty())
        for (const DeviceSummary& device : devices)
            if (ContainsIgnoreCase(device.name, selector) || ContainsIgnoreCase(device.path, selector))
                fitting.push_back(device.id);
    if (fitting.size() == 1)
        return {Result::Done(), fitting.front()};
    if (fitting.empty())
        return {Result::Fail(Outcome::NoDevice, "no connected device fits \"" + std::string(selector) + "\"")};
    return {Result::Fail(Outcome::BadInput, "more than one device fits \"" + std::string(selector) + "\"")};
}

CBrevantoUSBDevice* DeviceService::DeviceOf(int id) const
{
    const Entry* entry = EntryOf(id);
    return entry != nullptr ? entry->device : nullptr;
}

int DeviceService::IdOf(const CBrevantoUSBDevice& device) const
{
    for (size_t id = 0; id < entries_.size(); ++id)
        if (entries_[id].device == &device)
            return static_cast<int>(id);
    return -1;
}

DeviceService::Entry* DeviceService::EntryOf(int id)
{
    return id >= 0 && static_cast<size_t>(id) < entries_.size() ? &entries_[static_cast<size_t>(id)] : nullptr;
}

const DeviceService::Entry* DeviceService::EntryOf(int id) const
{
    return id >= 0 && static_cast<size_t>(id) < entries_.size() ? &entries_[static_cast<size_t>(id)] : nullptr;
}

Answer<DeviceService::Entry*> DeviceService::Connected(int id)
{
    Entry* entry = EntryOf(id);
    if (entry == nullptr)
        return {Result::Fail(Outcome::NoDevice, "no device number " + std::to_string(id))};
    // An unplugged device keeps its entry, so this answers NoDevice and names the device's kind
    // word.
    if (!entry->device->Channel().IsConnected())
        return {Result::Fail(Outcome::NoDevice, "the " + std::string(KindOf(*entry->device) != nullptr
                                                                           ? KindOf(*entry->device)->word
                                                                           : "device") +
                                                    " is not connected")};
    return {Result::Done(), entry};
}

Answer<const DeviceService::Entry*> DeviceService::Connected(int id) const
{
    // Reuses the non-const lookup; the caller gets the entry back only as const.
    const Answer<Entry*> entry = const_cast<DeviceService*>(this)->Connected(id);
    return {entry.result, entry.value};
}

// --- events ---------------------------------------------------------------------------------------

int DeviceService::Subscribe(ServiceListener listener)
{
    // Subscription numbers come from an increasing counter and are not reused after Unsubscribe.
    const int subscription = nextSubscription_++;
    listeners_.emplace(subscription, std::move(listener));
    return subscription;
}

void DeviceService::Unsubscribe(int subscription)
{
    listeners_.erase(subscription);
}

void DeviceService::Emit(ServiceEvent event)
{
    // A listener may subscribe or unsubscribe while it is told: walk a copy.
    const auto listeners = listeners_;
    for (const auto& [subscription, listener] : listeners)
        listener(event);
}

void DeviceService::SettingChanged(int id, const char* what, int origin)
{
    ServiceEvent event{ServiceEvent::Kind::SettingChanged, id, what};
    event.origin = origin;
    Emit(std::move(event));
}

// --- writes ---------------------------------------------------------------------------------------

uint64_t DeviceService::WriteProfile(int id, int origin)
{
    Entry* entry = EntryOf(id);
    // An unknown id returns 0 instead of a batch number.
    if (entry == nullptr)
        return 0;
    CBrevantoUSBDevice& device = *entry->device;
    // The macro image goes before the key table: the key table refers to its positions, so the
    // other order leaves keys playing the old profile's macros until the image follows.
    std::vector<WritePart> parts;
    // Each part carries the result that counts as success for it; the macros part expects 0, not
    // kResultSuccess.
    parts.push_back({0, "settings", device.PrepareSettingsWrite(), kResultSuccess, origin});
    parts.push_back({0, "macros", device.PrepareMacroWrite(), 0, origin});
    parts.push_back({0, "keys", device.PrepareKeyTableWrite(), kResultSuccess, origin});
    // A newer profile write supersedes the parts of an older one not yet started.
    if (entry->profileBatch != 0) {
        const uint64_t older = entry->profileBatch;
        std::erase_if(entry->queue, [older](const WritePart& part) { return part.batch == older; });
        entry->batches.erase(older);
    }
    entry->profileBatch = Queue(id, std::move(parts), true);
    return entry->profileBatch;
}

uint64_t DeviceService::Queue(int id, std::vector<WritePart> parts, bool wholeProfile)
{
    // The id is used without a check, so callers must pass a valid one.
    Entry& entry = entries_[static_cast<size_t>(id)];
    const uint64_t batch = nextBatch_++;
    // The done/total record drives the progress events; the event below announces the batch at 0
    // of N before any part starts.
    entry.batches[batch] = {0, parts.size(), wholeProfile};
    ServiceEvent event{ServiceEvent::Kind::WriteProgress, id};
    event.total = parts.size();
    event.batch = batch;
    event.wholeProfile = wholeProfile;
    // The batch takes the origin of its first part.
    event.origin = parts.empty() ? 0 : parts.front().origin;
    for (WritePart& part : parts) {
        part.batch = batch;
        entry.queue.push_back(std::move(part));
    }
    Emit(std::move(event));
    StartNextPart(id);
    return batch;
}

void DeviceService::StartNextPart(int id)
{
    Entry& entry = entries_[static_cast<size_t>(id)];
    // At most one part per device runs at a time; PartFinished starts the next one.
    if (entry.partRunning || entry.queue.empty())
        return;
    WritePart part = std::move(entry.queue.front());
    entry.queue.pop_front();
    entry.partRunning = true;
    if (!part.write.transfer) {
        // A write the kind has not split runs on the owner thread, in its turn.
        owner_.Post([this, alive = std::weak_ptr<bool>(alive_), id, part = std::move(part)]() mutable {
            if (alive.expired())
                return;
            // Without an ownerWrite, the part reports its own success value and so counts as
            // succeeded.
            const int result = part.write.ownerWrite ? part.write.ownerWrite() : part.success;
            PartFinished(id, std::move(part), result);
        });
        return;
    }
    // The part is shared so that the strand task and the completion posted back to the owner
    // thread can both hold it after this function returns.
    auto shared = std::make_shared<WritePart>(std::move(part));
    const bool posted = entry.strand->Post({shared->batch, [this, alive = std::weak_ptr<bool>(alive_), id, shared] {
                                                // The transfer runs on the strand's thread. Only its
                                                // result crosses back to the owner thread, where
                                                // PartFinished touches the entry's state.
                                                const int result = shared->write.transfer();
                                                if (alive.expired())
                                                    return;
                                                owner_.Post([this, alive, id, shared, result] {
                                                    if (!alive.expired())
                                                        PartFinished(id, std::move(*shared), result);
                                                });
                                            }});
    // When the strand refuses the post, partRunning is reset so a later Queue can start the next
    // part; this part is dropped without a completion.
    if (!posted)
        entry.partRunning = false;
}

void DeviceService::PartFinished(int id, WritePart part, int result)
{
    Entry& entry = entries_[static_cast<size_t>(id)];
    entry.partRunning = false;
    // The part's own callback hears the result before any event is emitted.
    if (part.write.finished)
        part.write.finished(result);
    const auto batch = entry.batches.find(part.batch);
    const bool wholeProfile = batch != entry.batches.end() && batch->second.wholeProfile;
    // A result other than the part's success value emits WriteFailed, and the part still counts as
    // done for progress.
    if (result != part.success) {
        ServiceEvent failed{ServiceEvent::Kind::WriteFailed, id, part.what};
        failed.result = result;
        failed.origin = part.origin;
        failed.batch = part.batch;
        failed.wholeProfile = wholeProfile;
        Emit(std::move(failed));
    }
    if (batch != entry.batches.end()) {
        ++batch->second.done;
        ServiceEvent progress{ServiceEvent::Kind::WriteProgress, id, part.what};
        progress.done = batch->second.done;
        progress.total = batch->second.total;
        progress.origin = part.origin;
        progress.batch = part.batch;
        progress.wholeProfile = wholeProfile;
        // Example: a profile batch of 3 parts emits 1/3, 2/3 and 3/3, and its record is erased
        // before the 3/3 event goes out.
        if (batch->second.done >= batch->second.total)
            entry.batches.erase(batch);
        Emit(std::move(progress));
    }
    // The next queued part starts whatever this part's result was.
    StartNextPart(id);
}

size_t DeviceService::PendingWrites(int id) const
{
    const Entry* entry = EntryOf(id);
    // The running part has already left the queue, so it is counted separately.
    return entry == nullptr ? 0 : entry->queue.size() + (entry->partRunning ? 1 : 0);
}

void DeviceService::DrainStrand(int id)
{
    if (Entry* entry = EntryOf(id))
        entry->strand->Drain();
}

void DeviceService::Stop()
{
    // Stops every strand and empties every queue; the batch records and profileBatch stay as they
    // are.
    for (Entry& entry : entries_) {
        entry.strand->Stop();
        entry.queue.clear();
        entry.partRunning = false;
    }
    alive_ = std::make_shared<bool>(true); // completions already posted find theirs expired
}

} // namespace t47::service
