/*
 * Implements the emulated peripheral: it turns the cable and optional receiver identities into
 * SimNodes plugged into the backend, and keeps the power record in the firmware's wireless status
 * in step with the cable and battery level. Public plug, unplug and query methods take mutex_ and
 * then call the private side helpers. Every cable or battery change ends with RefreshPowerStatus,
 * so PowerStatus reads back current bytes. Notifications choose a node under the lock and send it
 * press and release reports after the lock is released.
 */
#include "sim/SimPeripheral.h"

#include <algorithm>

namespace t47::sim {

// The usage goes out little-endian: report ID 3 with usage 0x00E9 gives {3, 0xE9, 0x00}.
Report NotificationReport(uint8_t reportId, uint16_t usage)
{
    return {reportId, static_cast<uint8_t>(usage & 0xFF), static_cast<uint8_t>(usage >> 8)};
}

SimPeripheral::SimPeripheral(SimHidBackend& backend, std::shared_ptr<CommandFirmware> firmware,
                             SimUsbIdentity cable, std::optional<SimUsbIdentity> receiver,
                             bool batteryPowered)
    : backend_(backend), firmware_(std::move(firmware)), batteryPowered_(batteryPowered)
{
    cable_.identity = std::move(cable);
    cable_.answering = firmware_;
    if (receiver) {
        receiver_.emplace();
        receiver_->identity = std::move(*receiver);
        // The receiver side answers through a ReceiverFirmware built on the same CommandFirmware
        // object that the cable side uses.
        receiver_->answering = std::make_shared<ReceiverFirmware>(firmware_);
    }
    // The log of a device that streams light data for hours would grow without bound.
    constexpr size_t kRequestLogLimit = 1 << 16;
    firmware_->SetRequestLogLimit(kRequestLogLimit);
}

bool SimPeripheral::SidePlugged(const Side& side)
{
    return side.configNode && side.configNode->Plugged();
}

void SimPeripheral::PlugSide(Side& side)
{
    // A side counts as plugged only through its config node. If that node was unplugged by an
    // injected fault while the input-only nodes stayed, the next call clears those nodes so they
    // are not plugged twice.
    if (SidePlugged(side))
        return;
    UnplugSide(side); // what is left of a side that lost its interface by an injected fault
    for (const SimUsbInterface& usb : side.identity.interfaces) {
        HidNodeInfo info;
        info.vendorId = side.identity.vendorId;
        info.productId = side.identity.productId;
        info.versionNumber = side.identity.version;
        info.interfaceNumber = usb.number;
        // Only the configuration interface talks to the firmware; the others carry input only.
        const bool config = usb.number == side.identity.configInterface;
        // Interfaces other than the configuration one get no firmware, so their nodes only carry
        // input reports sent to them.
        auto node = backend_.Plug(info, usb.descriptor, config ? side.answering : nullptr);
        // latency_ is applied at plug time, so a latency set while a side was out also holds after
        // it is plugged.
        node->SetReportLatency(latency_);
        if (config)
            side.configNode = node;
        side.nodes.push_back(std::move(node));
    }
}

void SimPeripheral::UnplugSide(Side& side)
{
    for (const auto& node : side.nodes)
        backend_.Unplug(node);
    side.nodes.clear();
    side.configNode.reset();
}

void SimPeripheral::PlugCable()
{
    std::lock_guard lock(mutex_);
    PlugSide(cable_);
    // The charging and link bytes depend on the cable. PlugReceiver does not refresh, because
    // FillPowerStatus reads only the cable state.
    RefreshPowerStatus();
}

void SimPeripheral::UnplugCable()
{
    std::lock_guard lock(mutex_);
    UnplugSide(cable_);
    RefreshPowerStatus();
}

bool SimPeripheral::CablePlugged() const
{
    std::lock_guard lock(mutex_);
    return SidePlugged(cable_);
}

bool SimPeripheral::PlugReceiver()
{
    std::lock_guard lock(mutex_);
    if (!receiver_)
        return false;
    PlugSide(*receiver_);
    return true;
}

void SimPeripheral::UnplugReceiver()
{
    std::lock_guard lock(mutex_);
    if (receiver_)
        UnplugSide(*receiver_);
}

bool SimPeripheral::ReceiverPlugged() const
{
    std::lock_guard lock(mutex_);
    return receiver_ && SidePlugged(*receiver_);
}

// Each side is plugged under its own lock, so the two plugs are not one atomic step.
void SimPeripheral::Plug(PlugWith with)
{
    if (with != PlugWith::Receiver)
        PlugCable();
    if (with != PlugWith::Cable)
        PlugReceiver();
}

void SimPeripheral::UnplugAll()
{
    UnplugReceiver();
    UnplugCable();
}

// Takes no lock. PathOf and ConfigNode call it with mutex_ held. CommandPath and NotificationPath
// call it unlocked, because PathOf locks the non-recursive mutex itself; they read only identity
// fields, which are set only in the constructor.
const SimPeripheral::Side* SimPeripheral::SideOf(SimLink link) const
{
    if (link == SimLink::Cable)
        return &cable_;
    return receiver_ ? &*receiver_ : nullptr;
}

std::string SimPeripheral::PathOf(SimLink link, int collection) const
{
    std::lock_guard lock(mutex_);
    const Side* side = SideOf(link);
    if (!side || !SidePlugged(*side))
        return {};
    return MakeCollectionPath(side->configNode->Info(), collection);
}

std::string SimPeripheral::CommandPath(SimLink link) const
{
    const Side* side = SideOf(link);
    return side ? PathOf(link, side->identity.commandCollection) : std::string{};
}

std::string SimPeripheral::NotificationPath(SimLink link) const
{
    const Side* side = SideOf(link);
    return side ? PathOf(link, side->identity.notificationCollection) : std::string{};
}

std::shared_ptr<SimNode> SimPeripheral::ConfigNode(SimLink link) const
{
    std::lock_guard lock(mutex_);
    const Side* side = SideOf(link);
    return side && SidePlugged(*side) ? side->configNode : nullptr;
}

void SimPeripheral::SetReportLatency(std::chrono::microseconds latency)
{
    std::lock_guard lock(mutex_);
    latency_ = latency;
    // A device without a receiver contributes a null pointer, which the loop skips.
    for (Side* side : {&cable_, receiver_ ? &*receiver_ : nullptr}) {
        if (!side)
            continue;
        for (const auto& node : side->nodes)
            node->SetReportLatency(latency);
    }
}

void SimPeripheral::SetBatteryLevel(int percent)
{
    std::lock_guard lock(mutex_);
    // Out-of-range values are pinned: 150 becomes 100, and -5 becomes 0.
    batteryLevel_ = std::clamp(percent, 0, 100);
    RefreshPowerStatus();
}

void SimPeripheral::FillPowerStatus(std::array<uint8_t, power::kRecordSize>& status, bool cablePlugged) const
{
    status.fill(0);
    if (!batteryPowered_) {
        // Powered by the bus: always full, never charging.
        status[power::kLevelByte] = 100;
        status[power::kChargingByte] = power::kCharged;
        status[power::kLinkByte] = power::kLinkWired;
        return;
    }
    // The cable charges the battery; without it the device runs on battery over the air.
    status[power::kLevelByte] = static_cast<uint8_t>(batteryLevel_);
    // For a battery device at 80 % with the cable in, the record is charging over the wired link.
    // At 100 % it reads charged. With the cable out, it reads on battery over the receiver link
    // whatever the level.
    status[power::kChargingByte] =
        cablePlugged ? (batteryLevel_ < 100 ? power::kCharging : power::kCharged) : power::kOnBattery;
    status[power::kLinkByte] = cablePlugged ? power::kLinkWired : power::kLinkReceiver;
}

void SimPeripheral::RefreshPowerStatus()
{
    std::array<uint8_t, power::kRecordSize> status{};
    FillPowerStatus(status, SidePlugged(cable_));
    firmware_->EditMemory(
        [&](FirmwareMemory& m) { std::copy(status.begin(), status.end(), m.wirelessStatus.begin()); });
}

std::array<uint8_t, power::kRecordSize> SimPeripheral::PowerStatus() const
{
    // Reads the bytes back from a copy of firmware memory instead of recomputing them.
    const FirmwareMemory memory = firmware_->Memory();
    std::array<uint8_t, power::kRecordSize> status{};
    std::copy_n(memory.wirelessStatus.begin(), status.size(), status.begin());
    return status;
}

bool SimPeripheral::SendNotification(uint16_t usage)
{
    std::shared_ptr<SimNode> node;
    uint8_t reportId = 0;
    {
        std::lock_guard lock(mutex_);
        if (SidePlugged(cable_)) {
            node = cable_.configNode;
            reportId = cable_.identity.notificationReportId;
        } else if (receiver_ && SidePlugged(*receiver_) && !firmware_->Asleep()) {
            node = receiver_->configNode;
            reportId = receiver_->identity.notificationReportId;
        }
    }
    if (!node)
        return false;
    // The press is followed by a zero-usage report, so each call delivers two input reports to
    // every open handle.
    node->SendInputReport(NotificationReport(reportId, usage));
    node->SendInputReport(NotificationReport(reportId, 0)); // the button is let go
    return true;
}

bool SimPeripheral::PressAndNotify(uint16_t usage)
{
    // Waking first lets a sleeping device reach the host through its receiver.
    Wake();
    return SendNotification(usage);
}

} // namespace t47::sim
