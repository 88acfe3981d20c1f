/*
 * Serves the SDK server's requests against the connected devices, keeping one Entry per device in
 * entries_ under mutex_. SetDevices, on the UI thread, rebuilds the entries and carries over a
 * pending mode and a still-offered Direct takeover from the entry with the same id. Controllers
 * builds each description with modes taken from the pending or current light. In Direct mode,
 * BeginDirect holds the device's preview, ShowDirect stores the latest frame and wakes the frame
 * thread, and EndDirect releases the hold. Device writes and listener calls are posted to the UI
 * thread and skipped once alive_ has gone with this object.
 */
#include "sdk/DeviceSdkSource.h"

#include "profiles/DeviceKinds.h"
#include "sdk/DeviceControllers.h"
#include "transport/ThreadName.h"

#include <algorithm>

namespace t47::sdkdevices {

namespace {

// Four lowercase hex digits, most significant first, filled from index 3 down while the value
// shifts right by 4 each step: 0x046D gives "046d".
std::string HexWord(uint16_t value)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "0000";
    for (int i = 3; i >= 0; --i, value >>= 4)
        text[static_cast<size_t>(i)] = kDigits[value & 0xF];
    return text;
}

/// The release number of the USB interface the device answers on: the cable's when it is
/// plugged, else the receiver's.
uint16_t FirmwareVersionOf(CBrevantoUSBDevice& device)
{
    // Both links are checked and read under the channel's link lock. Zero comes back when neither
    // is open, and Describe then leaves the version empty.
    CommandChannel& channel = device.Channel();
    std::lock_guard lock(channel.LinkLock());
    if (channel.WiredLink().IsOpen())
        return channel.WiredLink().Attributes().versionNumber;
    if (channel.ReceiverLink().IsOpen())
        return channel.ReceiverLink().Attributes().versionNumber;
    return 0;
}

std::string NameOfKind(int kind)
{
    // Kinds are normalised first, and any kind that is not a mouse, mouse pad or headset is named
    // as a keyboard.
    switch (NormalizeDeviceKind(kind)) {
    case kKindMouse:
        return "T-47 Mouse";
    case kKindMousePad:
        return "T-47 Mouse Pad";
    case kKindHeadset:
        return "T-47 Headset";
    default:
        return "T-47 Keyboard";
    }
}

sdk::Rgb RgbOf(LightColor colour)
{
    return {colour.red, colour.green, colour.blue};
}

} // namespace

DeviceSdkSource::DeviceSdkSource(Dispatcher& ui, DefaultLightTable effects) : ui_(ui), effects_(std::move(effects))
{
    // The thread is started in the body, after every member is built, and runs RunFrames until the
    // destructor sets stop_.
    frameThread_ = std::thread([this] { RunFrames(); });
}

DeviceSdkSource::~DeviceSdkSource()
{
    {
        std::lock_guard lock(mutex_);
        // stop_ is set under the lock, so RunFrames, which checks it while holding mutex_, cannot
        // miss the notify between its check and its wait.
        stop_ = true;
    }
    framesWaiting_.notify_all();
    // Joining first means no frame is being sent when the holds are let go below, and that no
    // other thread touches entries_ any more.
    frameThread_.join();
    // Devices left in Direct mode go back to their own effects (their channels are still there).
    for (Entry& entry : entries_)
        if (entry.direct)
            entry.device->Channel().SetPreviewHold(false);
}

// Runs without mutex_ and reads only the device and effects_. profileIndex is -1 for a kind
// missing from the kind table. Each LED's first colour is the device's current preview colour of
// its zone, so frame starts as what the device shows.
DeviceSdkSource::Entry DeviceSdkSource::Describe(CBrevantoUSBDevice& device, uint32_t id) const
{
    Entry entry;
    entry.id = id;
    entry.device = &device;
    entry.kind = NormalizeDeviceKind(device.DeviceKind());
    const DeviceEntry identity = device.GetIdentity();
    const std::optional<DeviceKindInfo> kindInfo = FindDeviceKind(entry.kind);
    const int profileIndex = kindInfo ? kindInfo->profileIndex : -1;
    entry.effects = effects_.Effects(profileIndex);
    const bool receiver = device.Channel().ReceiverMode();
    entry.directOffered = device.CarriesLightStream();

    sdk::ControllerDescription& c = entry.fixed;
    c.id = id;
    c.type = SdkTypeOfKind(entry.kind);
    c.name = NameOfKind(entry.kind);
    c.vendor = "Brevanto";
    // For example, a mouse on cable with ids 0x1234 and 0x5678 reads "T-47 Mouse by cable, USB
    // 1234:5678".
    c.description = c.name + (receiver ? " through its 2.4 GHz receiver" : " by cable") + ", USB " +
                    HexWord(identity.vendorId) + ":" + HexWord(identity.productId);
    const uint16_t version = FirmwareVersionOf(device);
    c.version = version != 0 ? HexWord(version) : std::string{};
    // The devices report no serial number: the field stays empty rather than carry something else.
    c.location = "HID: " + identity.path;
    LedLayout layout = LedLayoutOf(entry.kind, device.LightZoneCount(), effects_.AreaNames(profileIndex));
    c.zones = std::move(layout.zones);
    c.leds = std::move(layout.leds);
    c.colors.reserve(c.leds.size());
    for (const sdk::LedDescription& led : c.leds)
        c.colors.push_back(RgbOf(device.GetPreviewColour(static_cast<int>(led.value))));
    // ledZones runs parallel to leds, so colour i of a frame goes to light zone ledZones[i].
    for (const sdk::LedDescription& led : c.leds)
        entry.ledZones.push_back(static_cast<int>(led.value));
    entry.frame = c.colors;
    return entry;
}

void DeviceSdkSource::SetDevices(const std::vector<CBrevantoUSBDevice*>& devices)
{
    // ids_ gives each device pointer an id once, starting at 1, and never forgets it, so a device
    // listed again keeps its id. The entries are built outside the lock because Describe talks to
    // the devices.
    std::vector<Entry> fresh;
    for (CBrevantoUSBDevice* device : devices) {
        if (device == nullptr || !KnownKind(device->DeviceKind()))
            continue;
        auto [it, added] = ids_.try_emplace(device, nextId_);
        if (added)
            ++nextId_;
        fresh.push_back(Describe(*device, it->second));
    }
    bool changed = false;
    std::function<void()> changedListener;
    std::vector<CBrevantoUSBDevice*> released;
    {
        std::lock_guard lock(mutex_);
        for (Entry& entry : fresh) {
            auto kept = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == entry.id; });
            if (kept == entries_.end())
                continue;
            // A mode posted but not yet applied keeps showing through the rebuild.
            entry.pendingLight = kept->pendingLight;
            // A device still driven keeps its program and frame while its link still carries them.
            if (kept->direct && entry.directOffered) {
                entry.direct = true;
                entry.owner = kept->owner;
                entry.frame = kept->frame;
            } else if (kept->direct) {
                released.push_back(kept->device);
            }
        }
        // The comparison is by position, so a reordered list counts as a change too. So does a
        // cable/receiver switch, because the description changes from "by cable" to "through its
        // 2.4 GHz receiver".
        changed = fresh.size() != entries_.size();
        for (size_t i = 0; !changed && i < fresh.size(); ++i)
            changed = fresh[i].id != entries_[i].id || fresh[i].directOffered != entries_[i].directOffered ||
                      fresh[i].fixed.description != entries_[i].fixed.description;
        // Devices that left the list while still driven are released as well.
        for (const Entry& old : entries_)
            if (old.direct && std::none_of(fresh.begin(), fresh.end(), [&](const Entry& e) { return e.id == old.id; }))
                released.push_back(old.device);
        entries_ = std::move(fresh);
        // The listener is copied here and called after the lock is gone. A listener that calls
        // Controllers would otherwise deadlock on the non-recursive mutex_.
        changedListener = changed_;
    }
    // SetDevices already runs on the UI thread, so the listener is called directly instead of
    // being posted.
    for (CBrevantoUSBDevice* device : released) {
        device->Channel().SetPreviewHold(false);
        if (controlListener_)
            controlListener_(*device, {});
    }
    if (changed && changedListener)
        changedListener();
}

// The caller must hold mutex_. The pointer is valid only until SetDevices replaces entries_.
DeviceSdkSource::Entry* DeviceSdkSource::Find(uint32_t id)
{
    auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    return found == entries_.end() ? nullptr : &*found;
}

std::vector<sdk::ControllerDescription> DeviceSdkSource::Controllers()
{
    std::lock_guard lock(mutex_);
    std::vector<sdk::ControllerDescription> controllers;
    for (const Entry& entry : entries_) {
        sdk::ControllerDescription c = entry.fixed;
        // A pending mode wins over the device's own light, so a client sees its change before the
        // UI thread has applied it.
        const LightSetting light = entry.pendingLight.value_or(entry.device->CurrentLight());
        c.modes = OnboardModes(entry.kind, entry.effects, light);
        // Direct comes last, so that the effects keep their indexes whatever the link.
        if (entry.directOffered)
            c.modes.push_back(DirectMode());
        // activeMode stays 0 when no mode's value matches. Otherwise the last match wins: modes
        // valued 0, 2 and 5 with light.mode 5 give 2.
        c.activeMode = 0;
        for (size_t i = 0; i < c.modes.size(); ++i)
            if (c.modes[i].value == light.mode)
                c.activeMode = static_cast<int32_t>(i);
        // direct is only ever set while directOffered holds, so the last mode here is Direct.
        if (entry.direct)
            c.activeMode = static_cast<int32_t>(c.modes.size() - 1);
        c.colors = entry.frame;
        controllers.push_back(std::move(c));
    }
    return controllers;
}

bool DeviceSdkSource::BeginDirect(uint32_t id, const std::string& clientName)
{
    CBrevantoUSBDevice* device = nullptr;
    {
        std::lock_guard lock(mutex_);
        Entry* entry = Find(id);
        if (entry == nullptr || !entry->directOffered)
            return false;
        // The same client asking again is a no-op. Another client's request takes the device over,
        // and the listener hears the new name.
        if (entry->direct && entry->owner == clientName)
            return true;
        entry->direct = true;
        entry->owner = clientName;
        device = entry->device;
    }
    // The device's own preview stops, as under synchronised lighting; the frames take its place.
    device->Channel().SetPreviewHold(true);
    // An empty name would read as "let go" to the listener, so it is reported as "?".
    PostControl(device, clientName.empty() ? std::string("?") : clientName);
    return true;
}

bool DeviceSdkSource::ShowDirect(uint32_t id, std::span<const sdk::Rgb> colours)
{
    {
        std::lock_guard lock(mutex_);
        Entry* entry = Find(id);
        if (entry == nullptr || !entry->direct)
            return false;
        // Only the latest frame is kept. A shorter frame is padded with default-constructed
        // colours up to the LED count, and a longer one is cut to it.
        entry->frame.assign(colours.begin(), colours.end());
        entry->frame.resize(entry->fixed.leds.size());
        entry->framePending = true;
    }
    framesWaiting_.notify_one();
    return true;
}

void DeviceSdkSource::EndDirect(uint32_t id)
{
    CBrevantoUSBDevice* device = nullptr;
    {
        std::lock_guard lock(mutex_);
        Entry* entry = Find(id);
        if (entry == nullptr || !entry->direct)
            return;
        entry->direct = false;
        entry->owner.clear();
        // Clearing framePending stops the thread from sending a frame that was still waiting.
        entry->framePending = false;
        device = entry->device;
    }
    device->Channel().SetPreviewHold(false);
    std::weak_ptr<int> alive = alive_;
    ui_.Post([this, alive, device] {
        if (alive.expired())
            return;
        // The kinds whose preview does not stream show their own effect again once it is
        // written to them; the others' previews stream again on their own.
        if (device->Channel().IsConnected() && !device->StreamsHostLight())
            device->SendSettings();
        if (controlListener_)
            controlListener_(*device, {});
    });
}

bool DeviceSdkSource::ApplyMode(uint32_t id, const sdk::ModeDescription& mode, bool save)
{
    CBrevantoUSBDevice* device = nullptr;
    LightSetting light;
    {
        std::lock_guard lock(mutex_);
        Entry* entry = Find(id);
        // The mode's value must index a visible effect of the device. Anything else is refused
        // without touching pendingLight.
        if (entry == nullptr || mode.value < 0 || static_cast<size_t>(mode.value) >= entry->effects.size() ||
            !entry->effects[static_cast<size_t>(mode.value)].visible)
            return false;
        device = entry->device;
        // Building on the pending light lets two quick calls add up, instead of the second
        // starting from the device's older setting.
        light = LightForMode(entry->kind, mode, entry->pendingLight.value_or(device->CurrentLight()));
        entry->pendingLight = light;
    }
    std::weak_ptr<int> alive = alive_;
    ui_.Post([this, alive, device, light, save] {
        if (alive.expired())
            return;
        const bool connected = device->Channel().IsConnected();
        if (connected) {
            // What the lighting panel's apply does: the setting, the device, the preview; the
            // profile file only when the program asked to save.
            device->SetLight(light);
            device->SendSettings();
            device->LoadLightState();
            if (save)
                device->SaveProfile();
        }
        {
            std::lock_guard lock(mutex_);
            for (Entry& entry : entries_)
                if (entry.device == device && entry.pendingLight == light)
                    entry.pendingLight.reset();
        }
        // A disconnected device gets nothing written and no light notification, but its pending
        // light is still cleared above.
        if (connected && lightListener_)
            lightListener_(*device);
    });
    return true;
}

void DeviceSdkSource::SetChangeListener(std::function<void()> changed)
{
    std::lock_guard lock(mutex_);
    // Set under the lock because SetDevices reads changed_ under it.
    changed_ = std::move(changed);
}

std::string DeviceSdkSource::DirectOwner(const CBrevantoUSBDevice* device) const
{
    std::lock_guard lock(mutex_);
    // Empty when the device is not listed or not driven.
    for (const Entry& entry : entries_)
        if (entry.device == device && entry.direct)
            return entry.owner;
    return {};
}

uint64_t DeviceSdkSource::FramesSent() const
{
    std::lock_guard lock(mutex_);
    return framesSent_;
}

void DeviceSdkSource::PostControl(CBrevantoUSBDevice* device, std::string owner)
{
    std::weak_ptr<int> alive = alive_;
    ui_.Post([this, alive, device, owner = std::move(owner)] {
        if (!alive.expired() && controlListener_)
            controlListener_(*device, owner);
    });
}

void DeviceSdkSource::SendFrame(CBrevantoUSBDevice& device, const std::vector<int>& ledZones,
                                const std::vector<sdk::Rgb>& frame)
{
    // Only as many LEDs as both lists hold are written, each fully opaque, and then one preview
    // frame goes out. The method is static, so it runs without mutex_.
    for (size_t led = 0; led < ledZones.size() && led < frame.size(); ++led)
        device.SetPreviewColour(ledZones[led], {frame[led].red, frame[led].green, frame[led].blue, 255});
    device.SendPreviewFrame();
}

void DeviceSdkSource::RunFrames()
{
    NameThisThread("t47-sdk-light");
    std::unique_lock lock(mutex_);
    // Pacing example with a 20 ms period: a frame at t=0 goes out at once, because nextFrameAt
    // starts at the clock's epoch, and nextFrameAt becomes 20. Frames at 5 and 12 overwrite the
    // buffer, and at 20 the thread wakes and sends the 12 ms one.
    while (!stop_) {
        const auto now = std::chrono::steady_clock::now();
        auto wakeAt = std::chrono::steady_clock::time_point::max();
        Entry* due = nullptr;
        for (Entry& entry : entries_) {
            if (!entry.framePending || !entry.direct)
                continue;
            if (entry.nextFrameAt <= now) {
                due = &entry;
                break;
            }
            wakeAt = std::min(wakeAt, entry.nextFrameAt);
        }
        if (due == nullptr) {
            // With nothing pending the wait has no deadline, and ShowDirect or the destructor
            // wakes it. Any wake, spurious or not, just rescans.
            if (wakeAt == std::chrono::steady_clock::time_point::max())
                framesWaiting_.wait(lock);
            else
                framesWaiting_.wait_until(lock, wakeAt);
            continue;
        }
        // The latest frame goes; frames that came faster than the pace were replaced by it.
        due->framePending = false;
        due->nextFrameAt = now + kFramePeriod;
        CBrevantoUSBDevice* device = due->device;
        // Synchronised lighting may have let go of the preview meanwhile: the frame holds it
        // again, under the lock, so that an EndDirect coming now releases it after us.
        device->Channel().SetPreviewHold(true);
        // Copies are taken before unlocking because SetDevices may replace entries_ meanwhile,
        // leaving due dangling.
        const std::vector<int> ledZones = due->ledZones;
        const std::vector<sdk::Rgb> frame = due->frame;
        lock.unlock();
        SendFrame(*device, ledZones, frame);
        lock.lock();
        ++framesSent_;
    }
}

} // namespace t47::sdkdevices
