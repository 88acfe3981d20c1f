/*
 * Implements the headset firmware and its peripheral handle. OnOutputReport splits traffic on the
 * first byte. Host-lighting reports are logged in a bounded deque, counted and applied to a
 * per-group LED array. Every other report goes to the command engine. One mutex guards the log,
 * the count and the LEDs, so readers on other threads get consistent values. SimHeadset wraps the
 * firmware, forwards the readers and drives the light button through the shared light-state
 * helpers.
 */
#include "sim/SimHeadset.h"

#include "sim/SimDeviceMemory.h"
#include "sim/SimPeripheralDescriptors.h"

namespace t47::sim {
namespace {

using namespace headset;

// Host-lighting report layout: report ID, LED group, sub-command, 0, channel values.
constexpr size_t kGroupByte = 1;
constexpr size_t kSubCommandByte = 2;
constexpr size_t kFirstValueByte = 4;
// Sub-commands 0xAA–0xAC set red, green, blue of LEDs 0–6; 0xAD–0xAF those of LEDs 7–12.
constexpr uint8_t kFirstSubCommand = 0xAA;
constexpr uint8_t kSecondHalfSubCommand = 0xAD;
constexpr uint8_t kLastSubCommand = 0xAF;
constexpr int kFirstHalfLeds = 7;

// The headset's effect codes per on-board profile (the firmware's own numbering).
constexpr uint8_t kHeadsetEffects[lightstate::kProfileSlots] = {0x02, 0x01, 0x03, 0x04};

// Maps the group byte to a row of leds_: kGroupA to 0, kGroupB to 1, anything else to -1, which
// callers treat as an unknown group.
int GroupIndex(uint8_t group)
{
    return group == kGroupA ? 0 : group == kGroupB ? 1 : -1;
}

SimUsbIdentity HeadsetIdentity()
{
    SimUsbIdentity id;
    id.vendorId = kVendorId;
    id.productId = kProductId;
    id.version = kFirmwareVersion;
    id.interfaces = {{kHidInterface, HeadsetInterfaceDescriptor()}};
    id.configInterface = kHidInterface;
    id.commandCollection = 0; // the single collection: its path has no collection number
    id.notificationCollection = 0;
    id.notificationReportId = kHeadsetConsumerReportId;
    return id;
}

} // namespace

HeadsetFirmware::HeadsetFirmware()
{
    EditMemory([](FirmwareMemory& m) {
        FillInfoHeader(m, kProductId, kFirmwareVersion);
        lightstate::FillFactoryStates(m, kHeadsetEffects);
    });
}

std::vector<Report> HeadsetFirmware::OnOutputReport(const Report& report)
{
    if (report.empty() || report[0] != kHostLightReportId)
        return CommandFirmware::OnOutputReport(report);
    std::lock_guard lock(lightMutex_);
    reports_.push_back(report);
    // The count keeps growing after the log starts dropping its oldest entries, so it can exceed
    // kReportLogLimit; only ClearHostLightReports resets it.
    ++reportCount_;
    if (reports_.size() > kReportLogLimit)
        reports_.pop_front();
    ApplyHostLight(report);
    return {}; // the headset does not answer lighting reports
}

void HeadsetFirmware::ApplyHostLight(const Report& report)
{
    // Reports of any other length are still logged and counted but leave the LEDs unchanged.
    if (report.size() != kHostLightReportSize)
        return;
    const int group = GroupIndex(report[kGroupByte]);
    const uint8_t sub = report[kSubCommandByte];
    if (group < 0 || sub < kFirstSubCommand || sub > kLastSubCommand)
        return;
    const bool secondHalf = sub >= kSecondHalfSubCommand;
    // Example: sub-command 0xAE gives secondHalf true and channel (0xAE - 0xAA) % 3 = 1, green, so
    // bytes 4–9 set the green of LEDs 7–12; 0xAA sets the red of LEDs 0–6 from bytes 4–10.
    const int channel = (sub - kFirstSubCommand) % 3;
    const int first = secondHalf ? kFirstHalfLeds : 0;
    const int count = secondHalf ? kLedCount - kFirstHalfLeds : kFirstHalfLeds;
    for (int i = 0; i < count; ++i) {
        LedColour& led = leds_[group][first + i];
        uint8_t& target = channel == 0 ? led.red : channel == 1 ? led.green : led.blue;
        target = report[kFirstValueByte + i];
    }
}

std::vector<Report> HeadsetFirmware::HostLightReports() const
{
    std::lock_guard lock(lightMutex_);
    return {reports_.begin(), reports_.end()};
}

size_t HeadsetFirmware::HostLightReportCount() const
{
    std::lock_guard lock(lightMutex_);
    return reportCount_;
}

void HeadsetFirmware::ClearHostLightReports()
{
    std::lock_guard lock(lightMutex_);
    reports_.clear();
    reportCount_ = 0;
}

LedColour HeadsetFirmware::Led(uint8_t group, int led) const
{
    const int index = GroupIndex(group);
    // An unknown group or an LED outside 0–12 gives an all-zero colour instead of failing; the
    // check needs no lock because it reads only the arguments.
    if (index < 0 || led < 0 || led >= kLedCount)
        return {};
    std::lock_guard lock(lightMutex_);
    return leds_[index][led];
}

SimHeadset::SimHeadset(SimHidBackend& backend) : SimHeadset(backend, std::make_shared<HeadsetFirmware>()) {}

SimHeadset::SimHeadset(SimHidBackend& backend, std::shared_ptr<HeadsetFirmware> firmware)
    : SimPeripheral(backend, firmware, HeadsetIdentity(), std::nullopt, false),
      headsetFirmware_(std::move(firmware))
{
    RefreshPowerStatus();
}

int SimHeadset::PressLightButton()
{
    // The brightness is stepped in the firmware memory before the sync request is sent, so a host
    // answering the request can already read the new value.
    const int brightness = lightstate::StepActiveBrightness(*Firmware());
    PressAndNotify(lightstate::kSyncRequest);
    return brightness;
}

} // namespace t47::sim
