/*
 * Turns discovery's slot events into device objects and open links. On arrival the slot's
 * canonical identity is matched against the registered devices, and a page is created through the
 * host when none matches and a tab row exists. A command collection then opens the device's
 * command channel, or switches between wired and receiver links when the partner slot is also
 * attached; any other collection only reattaches a notification link. Removal mirrors this: a
 * command slot whose partner is still attached switches to the other link; otherwise the channel
 * closes, the tab's timers stop and the tab is hidden. Every open and close of a channel's links
 * happens under that channel's LinkLock.
 */
#include "devices/DeviceConnector.h"

#include "devices/DeviceTabTimers.h"
#include "profiles/DeviceKinds.h"
#include "transport/DebugLog.h"

#include <chrono>
#include <thread>

namespace t47 {
namespace {

constexpr int kWiredLinkMode = 1;

// Writes only while debug logging is enabled, so callers may log unconditionally.
void Log(const char* line)
{
    if (DebugEnabled())
        DebugWrite(line);
}

const char* ArrivalText(int kind)
{
    // Any normalised kind other than keyboard or mouse gets the third text.
    switch (NormalizeDeviceKind(kind)) {
    case kKindKeyboard:
        return "添加一个键盘设备";
    case kKindMouse:
        return "添加一个鼠标设备";
    default:
        return "添加一个鼠标垫设备";
    }
}

const char* RemovalText(int kind)
{
    // Same mapping as ArrivalText, for the removal log.
    switch (NormalizeDeviceKind(kind)) {
    case kKindKeyboard:
        return "删除一个键盘设备";
    case kKindMouse:
        return "删除一个鼠标设备";
    default:
        return "删除一个鼠标垫设备";
    }
}

// The consumer collection on which devices report their events.
constexpr uint16_t kNotificationUsagePage = 0x000C;
constexpr uint16_t kNotificationUsage = 0x01;

/// A device reached through one collection only (the headset) runs its commands on the consumer
/// collection it reports its events on: that collection is its notification link as well.
bool CarriesNotifications(const DeviceEntry& entry)
{
    // All three conditions must hold; for such an entry, arrival reopens and removal closes a
    // notification link on the same path as the command link.
    return entry.linkType == kLinkCommand && entry.usagePage == kNotificationUsagePage &&
           entry.usage == kNotificationUsage;
}

/// Opens one link of the channel under its link lock.
bool OpenLink(CommandChannel& channel, HidDevice& link, const std::string& path)
{
    // Holding the lock keeps the open from interleaving with an exchange another thread runs on
    // the channel's links.
    std::lock_guard lock(channel.LinkLock());
    return link.Open(path, true, true, true, false);
}

} // namespace

void ConfigureDevicePage(CBrevantoUSBDevice& device, int tabRow, const DevicePageSetup& setup)
{
    // tabRow indexes both tables without a bound check, so it must be a valid row of each.
    const DeviceTabRow& tab = kDeviceTabTable[static_cast<size_t>(tabRow)];
    const DevicePageRow& page = kDevicePageTable[static_cast<size_t>(tabRow)];
    // The setters run in the order DevicePageSetup lists, and InitPage runs last, once the device
    // is fully configured.
    device.SetPageLayoutPath(setup.pageLayoutPath);
    device.SetOwner(setup.owner);
    device.SetPageView(setup.page);
    device.SetPreviewElementCount(page.previewElements);
    device.SetLightZoneCount(page.lightZones);
    device.SetTableRow(tabRow);
    device.SetWireless(page.wireless);
    device.SetProfileName(setup.profileName);
    device.SetKindName(std::string(tab.kindName));
    device.SetPowerView(setup.power);
    // The identity comes from the supported-device row matching the tab's vendor, product, kind
    // code and link type; without a match the device keeps the identity it had.
    const int row = SlotList::FindTableRow(tab.vendorId, tab.productId, tab.kindCode, tab.linkType);
    if (row >= 0)
        device.SetIdentity(kSupportedDevices[static_cast<size_t>(row)].ToEntry());
    device.SetProfileIndex(tab.profileIndex);
    device.SetLightName(std::string(page.lightName));
    device.InitPage();
}

// The default pause blocks the calling thread, which is the UI thread here.
DeviceConnector::DeviceConnector(SlotList& slots, DeviceHost& host)
    : slots_(slots), host_(host),
      sleep_([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); })
{
}

void DeviceConnector::AddDevice(CBrevantoUSBDevice& device)
{
    // Only a raw pointer is kept, so the device must outlive the connector.
    devices_.push_back(&device);
}

std::vector<CBrevantoUSBDevice*> DeviceConnector::Devices(int kind) const
{
    std::vector<CBrevantoUSBDevice*> found;
    // The caller's kind is normalised; the device's stored kind is compared as it stands.
    for (CBrevantoUSBDevice* device : devices_)
        if (device->DeviceKind() == NormalizeDeviceKind(kind))
            found.push_back(device);
    return found;
}

CBrevantoUSBDevice* DeviceConnector::FindDevice(const DeviceEntry& identity) const
{
    for (CBrevantoUSBDevice* device : devices_)
        if (device->GetIdentity().SameIdentity(identity))
            return device;
    return nullptr;
}

CBrevantoUSBDevice* DeviceConnector::FindByKind(const DeviceEntry& canonical) const
{
    // Same identity match as FindDevice, limited to devices of the canonical entry's normalised
    // kind.
    for (CBrevantoUSBDevice* device : Devices(canonical.kindCode))
        if (device->GetIdentity().SameIdentity(canonical))
            return device;
    return nullptr;
}

void DeviceConnector::OnDeviceArrived(int slot)
{
    const std::optional<DeviceEntry> entry = slots_.Slot(slot);
    // A slot that no longer holds an entry is ignored: no log, no DevicesChanged.
    if (!entry)
        return;
    const DeviceEntry canonical = slots_.CanonicalIdentity(slot);
    // A page is created only for an unknown identity whose vendor, product and kind code have a
    // tab row; if creation returns nullptr, nothing is registered and the steps below find no
    // device.
    if (FindDevice(canonical) == nullptr) {
        const int tabRow = FindTabRow(entry->vendorId, entry->productId, entry->kindCode);
        if (tabRow >= 0) {
            if (CBrevantoUSBDevice* created = host_.CreateDevicePage(tabRow))
                AddDevice(*created);
        }
    }
    Log(ArrivalText(entry->kindCode));
    // A command collection opens or switches the channel; any other link type only reattaches a
    // notification link.
    if (entry->linkType == kLinkCommand)
        ArriveCommand(slot, *entry, canonical);
    else
        ArriveNotification(*entry, canonical);
    // Runs for every arrival that had an entry, whether or not a device matched.
    host_.DevicesChanged();
}

void DeviceConnector::ArriveCommand(int slot, const DeviceEntry& entry, const DeviceEntry& canonical)
{
    CBrevantoUSBDevice* device = FindByKind(canonical);
    // With the partner slot attached the channel already runs on one link; a wired arrival
    // switches it to the cable, a receiver arrival leaves it. SwitchLink looks the device up
    // itself.
    if (slots_.PartnerAttached(slot)) {
        // Both ways in are attached: the cable has priority over the receiver.
        if (!entry.IsReceiverKind())
            SwitchLink(slot, entry);
    } else if (device != nullptr && !device->Channel().IsConnected()) {
        CommandChannel& channel = device->Channel();
        const bool receiver = entry.IsReceiverKind();
        // A receiver entry opens ReceiverLink and, for keyboard or mouse, sets kLinkTypeReceiver;
        // a wired one opens WiredLink and sets mode 1.
        if (OpenLink(channel, receiver ? channel.ReceiverLink() : channel.WiredLink(), entry.path)) {
            channel.SetConnected(true);
            const int kind = NormalizeDeviceKind(entry.kindCode);
            // Mouse pad and headset keep the channel's initial 24-byte chunks.
            if (kind == kKindKeyboard || kind == kKindMouse)
                channel.SetLinkMode(receiver ? CommandChannel::kLinkTypeReceiver : kWiredLinkMode);
            // The canonical identity is stored only after a successful open.
            device->SetIdentity(canonical);
        }
    }
    if (device == nullptr)
        return;
    // Connected here means the open succeeded now or earlier.
    if (CarriesNotifications(entry) && device->Channel().IsConnected())
        device->ReopenNotificationLink(entry.path, entry.kindCode);
    // Only a wired arrival goes through the host's DeviceTabArrived.
    if (!entry.IsReceiverKind())
        host_.DeviceTabArrived(*device);
    // The attach sequence restarts even when the open failed or the channel was already connected.
    if (DeviceTabTimers* tab = device->Tab())
        tab->StartAttachTimer();
}

void DeviceConnector::ArriveNotification(const DeviceEntry& entry, const DeviceEntry& canonical)
{
    // With no device of this kind registered, the notification arrival is dropped.
    if (CBrevantoUSBDevice* device = FindByKind(canonical))
        device->ReopenNotificationLink(entry.path, entry.kindCode);
}

void DeviceConnector::OnDeviceRemoved(int slot)
{
    const std::optional<DeviceEntry> entry = slots_.Slot(slot);
    if (!entry)
        return;
    const DeviceEntry canonical = slots_.CanonicalIdentity(slot);
    // The removal is logged before any device is looked up, even when none exists.
    Log(RemovalText(entry->kindCode));
    if (entry->linkType == kLinkCommand) {
        if (NormalizeDeviceKind(entry->kindCode) == kKindMouse)
            Log("鼠标设备丢失");
        RemoveCommand(slot, *entry, canonical);
    } else if (CBrevantoUSBDevice* device = FindByKind(canonical)) {
        device->CloseNotificationLink(entry->kindCode);
    }
    host_.DevicesChanged();
}

void DeviceConnector::RemoveCommand(int slot, const DeviceEntry& entry, const DeviceEntry& canonical)
{
    // With the partner still attached, only the link changes; the device keeps its tab and timers.
    if (slots_.PartnerAttached(slot)) {
        // The other way in is still there: a lost cable falls back to the receiver.
        if (!entry.IsReceiverKind())
            SwitchLink(slot, entry);
        return;
    }
    CBrevantoUSBDevice* device = FindByKind(canonical);
    if (device == nullptr)
        return;
    CommandChannel& channel = device->Channel();
    {
        // A streaming thread may be in the middle of an exchange on either link.
        std::lock_guard lock(channel.LinkLock());
        // Connected is cleared under the lock before both links close, so a thread taking the lock
        // next finds a disconnected channel.
        channel.SetConnected(false);
        channel.WiredLink().Close();
        channel.ReceiverLink().Close();
    }
    if (CarriesNotifications(entry))
        device->CloseNotificationLink(entry.kindCode);
    // Every timer of the tab stops before it is hidden, so none fires on the removed device.
    if (DeviceTabTimers* tab = device->Tab())
        tab->StopAll();
    host_.HideDeviceTab(*device);
}

void DeviceConnector::SwitchLink(int slot, const DeviceEntry& entry)
{
    const DeviceEntry canonical = slots_.CanonicalIdentity(slot);
    CBrevantoUSBDevice* device = FindByKind(canonical);
    if (device == nullptr)
        return;
    CommandChannel& channel = device->Channel();
    // The direction follows the channel's current mode, not the entry: receiver mode goes to the
    // cable on the entry's path, wired mode goes to the receiver on the partner slot's path. A
    // lost cable while wired therefore opens the partner's receiver path.
    const bool toWired = channel.ReceiverMode();
    std::string path = entry.path;
    if (!toWired) {
        const std::optional<DeviceEntry> partner = slots_.Slot(entry.partner);
        // If the partner slot has gone, the channel is left as it was.
        if (!partner)
            return;
        path = partner->path;
    }
    HidDevice& link = toWired ? channel.WiredLink() : channel.ReceiverLink();
    bool opened;
    {
        std::lock_guard lock(channel.LinkLock());
        // Connected is cleared and the target link is closed and reopened within one hold of the
        // lock.
        channel.SetConnected(false);
        link.Close();
        opened = link.Open(path, true, true, true, false);
    }
    // After a failed open the channel stays disconnected.
    if (!opened)
        return;
    channel.SetConnected(true);
    DeviceTabTimers* tab = device->Tab();
    // On the receiver a wireless device is polled until its link answers before its power is read,
    // then presence checks start; on the cable the attach sequence restarts.
    if (!toWired) {
        channel.SetLinkMode(CommandChannel::kLinkTypeReceiver);
        if (device->Wireless()) {
            WaitForReceiverLink(*device);
            device->RefreshPowerStatus();
        }
        if (tab)
            tab->StartPresenceTimer(DeviceTabTimers::kPresenceFirstMs);
    } else {
        channel.SetLinkMode(kWiredLinkMode);
        if (tab)
            tab->StartAttachTimer();
        if (device->Wireless())
            device->RefreshPowerStatus();
    }
}

void DeviceConnector::WaitForReceiverLink(CBrevantoUSBDevice& device)
{
    // At most 26 queries, with a 50 ms pause after each failed one: up to 26 × 50 = 1300 ms
    // through sleep_. The outcome is not returned, and the caller continues either way.
    for (int attempt = 1; attempt <= kQueryLinkAttempts; ++attempt) {
        if (device.Channel().QueryLink())
            break;
        if (attempt < kQueryLinkAttempts)
            Log("获取2.4G模式失败");
        sleep_(kQueryLinkPauseMs);
    }
    Log("获取2");
}

} // namespace t47
