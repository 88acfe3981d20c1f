// Report descriptors from anywhere (a device may send any bytes): the parser accepts them with
// sound caps or refuses them with a reason, and every collection it accepts can be opened and
// its reports unpacked, whole or cut short, without reading outside them.

#include "FuzzSupport.h"

#include "transport/HidDevice.h"
#include "transport/HidReportDescriptor.h"

#include <cstdlib>
#include <set>
#include <span>

namespace {

using namespace t47;

constexpr size_t kMaxCollectionsOpened = 8;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// Caps the parser hands out stay inside the report they describe.
void CheckCaps(const HidCollectionCaps& caps)
{
    for (int t = 0; t < kHidReportTypeCount; ++t) {
        const auto type = static_cast<HidReportType>(t);
        const size_t bits = size_t{caps.ReportByteLength(type)} * 8;
        for (const HidButtonCaps& cap : caps.ButtonCaps(type))
            Require(size_t{cap.bitPosition} + size_t{cap.bitSize} * cap.reportCount <= bits);
        for (const HidValueCaps& cap : caps.ValueCaps(type))
            Require(size_t{cap.bitPosition} + size_t{cap.bitSize} * cap.reportCount <= bits);
    }
}

// A report of the collection's full length with the given ID, its body taken from the input.
std::vector<uint8_t> ReportFrom(std::span<const uint8_t> input, size_t length, uint8_t id, size_t seed)
{
    std::vector<uint8_t> report(length, 0);
    for (size_t i = 1; i < length && !input.empty(); ++i)
        report[i] = input[(seed + i * 7) % input.size()];
    if (!report.empty())
        report[0] = id;
    return report;
}

// Every report ID of every report type, unpacked whole and cut short.
void Unpack(HidDevice& device, std::span<const uint8_t> input)
{
    const uint16_t lengths[kHidReportTypeCount] = {device.Caps().inputReportByteLength,
                                                   device.Caps().outputReportByteLength,
                                                   device.Caps().featureReportByteLength};
    for (int t = 0; t < kHidReportTypeCount; ++t) {
        const auto type = static_cast<HidReportType>(t);
        const size_t length = lengths[t];
        if (length == 0)
            continue;
        std::set<uint8_t> ids;
        for (const HidButtonCaps& cap : device.Report(type).buttonCaps)
            ids.insert(cap.reportId);
        for (const HidValueCaps& cap : device.Report(type).valueCaps)
            ids.insert(cap.reportId);
        size_t seed = 0;
        for (uint8_t id : ids) {
            const auto report = ReportFrom(input, length, id, seed++);
            device.UnpackReport(report.data(), report.size(), type);
            // A short read: the parser sees it zero-filled to the full length.
            device.UnpackReport(report.data(), 1 + seed % length, type);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> input(data, size);
    const HidDescriptorParse parse = ParseHidReportDescriptor(input);
    if (!parse.ok) {
        Require(!parse.error.empty());
        return 0;
    }
    for (const HidCollectionCaps& caps : parse.collections)
        CheckCaps(caps);

    fuzz::FuzzHidBackend backend(std::vector<uint8_t>(input.begin(), input.end()), nullptr);
    std::vector<std::string> paths;
    Require(EnumerateCollectionPaths(backend, paths));
    HidDevice device(backend);
    for (size_t i = 0; i < paths.size() && i < kMaxCollectionsOpened; ++i) {
        if (!device.Open(paths[i], true, true, true, false))
            continue;
        Unpack(device, input);
        device.Close();
    }
    return 0;
}
