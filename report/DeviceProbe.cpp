/*
 * Runs a fixed read-only exchange with one supported device's command collection and records each
 * step as a name and an outcome string. CommandRowOf picks the supported row from the vendor and
 * product ids in the path, and SettingsOf says where that kind keeps its settings block.
 * ProbeDevice opens the wired or receiver link of a CommandChannel, then in order queries the link
 * (receivers only), begins the transfer, reads device information, the active slot, its settings
 * block, the key table and the wireless status, and ends the transfer. Only the identify, open and
 * link query steps stop the exchange early; any later failure is recorded and the next step still
 * runs.
 */
#include "report/DeviceProbe.h"

#include "devices/KeyboardSettingsBlock.h"
#include "devices/MousePadStateRecord.h"
#include "devices/MouseSettingsBlock.h"
#include "transport/CommandChannel.h"
#include "transport/DeviceAccess.h"
#include "transport/DeviceEntry.h"
#include "transport/PacketTrace.h"

#include <array>
#include <vector>

namespace t47::report {
namespace {

constexpr size_t kInfoKeyCountByte = 5;  ///< key slots of the key table, 3 bytes each
constexpr size_t kWirelessStatusBytes = 6;  ///< what the device models read

/// Where a kind keeps the settings block of on-board slot `slot`, and how long it is.
struct SettingsPlace {
    uint16_t address = 0;
    size_t length = 0;
};

// A zero length signals that a kind has no settings block; ProbeDevice then skips both the slot
// and key table reads. Keyboard and mouse blocks sit at slot times stride, so slot 2 starts at 2 *
// kSlotStride.
SettingsPlace SettingsOf(uint16_t kindCode, uint8_t slot)
{
    switch (kindCode) {
    case 1:
    case 9:
        return {static_cast<uint16_t>(slot * kbblock::kSlotStride), kbblock::kSize};
    case 2:
    case 6:
        return {static_cast<uint16_t>(slot * mouseblock::kSlotStride), mouseblock::kSize};
    case 3:
        return {PadStateRecord::ReadAddress(slot), PadStateRecord::kReadSize};
    default:
        return {};  // the headset keeps no settings block
    }
}

// Only a row whose link type is the command link counts. The first such row for the path's vendor
// and product wins, and nullptr means the path is not probed.
const SupportedRow* CommandRowOf(const std::string& path)
{
    const uint16_t vendor = HidDevice::ParseVendorId(path);
    const uint16_t product = HidDevice::ParseProductId(path);
    for (const SupportedRow& row : kSupportedDevices)
        if (row.vendorId == vendor && row.productId == product && row.linkType == kLinkCommand)
            return &row;
    return nullptr;
}

// Success with no bytes gives "ok", success with bytes gives "ok " and their hex, and any other
// result gives "failed (<code>)" with the bytes ignored.
std::string Outcome(int result, const uint8_t* bytes, size_t length)
{
    if (result != kResultSuccess)
        return "failed (" + std::to_string(result) + ")";
    return length == 0 ? "ok" : "ok " + HexBytes(bytes, length);
}

} // namespace

ProbeResult ProbeDevice(HidBackend& backend, const std::string& path, int timeoutMs)
{
    ProbeResult probe;
    probe.path = path;
    const SupportedRow* row = CommandRowOf(path);
    if (row == nullptr) {
        probe.steps.emplace_back("identify", "not a supported command collection");
        return probe;
    }
    probe.device = SupportedKindName(row->vendorId, row->productId);
    // Kinds 6 and 9 are reached through a receiver, which decides both the link opened and the
    // link mode set.
    const bool receiver = row->kindCode == 6 || row->kindCode == 9;

    CommandChannel channel(backend);
    channel.SetTimeouts(timeoutMs, timeoutMs);
    HidDevice& link = receiver ? channel.ReceiverLink() : channel.WiredLink();
    if (!link.Open(path, true, true, true, false)) {
        probe.steps.emplace_back("open", "failed");
        return probe;
    }
    channel.SetConnected(true);
    channel.SetLinkMode(receiver ? CommandChannel::kLinkTypeReceiver : 1);
    const uint16_t version = link.Attributes().versionNumber;
    // The firmware version is shown high byte first, so 0x0105 becomes the bytes 01 05.
    const uint8_t versionBytes[2] = {static_cast<uint8_t>(version >> 8), static_cast<uint8_t>(version)};
    probe.steps.emplace_back("open", "ok, firmware " + HexBytes(versionBytes, 2));

    if (receiver && !channel.QueryLink()) {
        probe.steps.emplace_back("link query", "no device behind the receiver");
        return probe;
    }
    const int begun = channel.BeginTransfer();
    probe.steps.emplace_back("begin transfer", Outcome(begun, nullptr, 0));

    std::array<uint8_t, CommandChannel::kDeviceInfoSize> info{};
    const int infoResult = channel.ReadDeviceInfo(info.data());
    probe.steps.emplace_back("device information", Outcome(infoResult, info.data(), info.size()));

    uint8_t slot = 0;
    const SettingsPlace first = SettingsOf(row->kindCode, 0);
    if (first.length > 0) {
        // The byte at settings address 0 is taken as the active slot; when that read fails the
        // probe falls back to slot 0.
        const int slotResult = channel.ReadSettings(&slot, 1, 0);
        probe.steps.emplace_back("active slot", Outcome(slotResult, &slot, 1));
        if (slotResult != kResultSuccess)
            slot = 0;
        const SettingsPlace place = SettingsOf(row->kindCode, slot);
        std::vector<uint8_t> block(place.length, 0);
        probe.steps.emplace_back("settings block",
                                 Outcome(channel.ReadSettings(block.data(), block.size(), place.address), block.data(),
                                         block.size()));
    }

    // The key table is as long as the device says it has key slots.
    const size_t keyCount = info[kInfoKeyCountByte];
    // The table is read only when device information arrived, the kind has a settings block and
    // the channel accepts the block size: 20 key slots ask for 60 bytes. Only BlockSize() bytes of
    // the kMaxBlockSize buffer are reported.
    if (infoResult == kResultSuccess && first.length > 0 && keyCount > 0 &&
        channel.SetBlockSize(static_cast<uint16_t>(keyCount * 3))) {
        std::vector<uint8_t> table(CommandChannel::kMaxBlockSize, 0);
        probe.steps.emplace_back("key table",
                                 Outcome(channel.ReadKeyTable(table.data()), table.data(), channel.BlockSize()));
    }

    if (row->kindCode == 2 || row->kindCode == 6) {
        std::array<uint8_t, kWirelessStatusBytes> status{};
        probe.steps.emplace_back("wireless status",
                                 Outcome(channel.ReadWirelessStatus(status.data(), status.size(), 0), status.data(),
                                         status.size()));
    }
    // The transfer is ended even when an earlier read failed, and the link is closed before
    // returning.
    probe.steps.emplace_back("end transfer", Outcome(channel.EndTransfer(), nullptr, 0));
    link.Close();
    return probe;
}

} // namespace t47::report
