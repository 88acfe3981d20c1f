/*
 * Opens one top-level collection of a HID node through the backend and turns its report descriptor
 * into caps, report buffers and per-control data items. Open stores the options and path and calls
 * Reopen, which opens the node named by the part of the path before '#', picks the collection
 * given by the path's "&col" number, fills the caps and only then publishes a shared OpenLink
 * under handleMutex_. Reads and writes take their own copy of that link, so Close can swap it out
 * and abort it while they still hold the handle. UnpackReport then decodes received reports into
 * the data items.
 */
#include "transport/HidDevice.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

namespace t47 {
namespace {

using Clock = std::chrono::steady_clock;

/// Reads the hexadecimal number after the first case-insensitive occurrence of `tag`.
uint16_t ParseHexAfterTag(std::string_view path, std::string_view tag)
{
    // Case-insensitive search; digits run until the first non-hex character. With
    // "...#vid_320f&pid_5066&mi_01&col04", tag "&col" gives 4 and "vid_" gives 0x320F. An absent
    // tag gives 0.
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    auto it = std::search(path.begin(), path.end(), tag.begin(), tag.end(),
                          [&](char a, char b) { return lower(a) == lower(b); });
    if (it == path.end())
        return 0;
    uint32_t value = 0;
    for (auto digit = it + tag.size(); digit != path.end() && std::isxdigit(static_cast<unsigned char>(*digit));
         ++digit) {
        const char c = lower(*digit);
        value = (value << 4) | static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
        // Masking keeps the left shift from overflowing, and only the last four hex digits count:
        // "12345" yields 0x2345.
        value &= 0xFFFFFFu;  // keep shifting safely; only the low 16 bits are used
    }
    return static_cast<uint16_t>(value & 0xFFFF);
}

/// Milliseconds left until `deadline`, or -1 (forever) when there is no deadline.
int RemainingMs(bool forever, Clock::time_point deadline)
{
    if (forever)
        return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Clamped at 0 once the deadline has passed, because a negative time-out would make the
    // handle's Read wait forever.
    return left > 0 ? static_cast<int>(left) : 0;
}

// How many items FillCaps builds: one per button cap and one per usage of each value cap (a value
// range 0x30..0x32 adds 3). Used only to reserve.
size_t CountDataItems(const std::vector<HidButtonCaps>& buttons, const std::vector<HidValueCaps>& values)
{
    size_t count = buttons.size();
    for (const HidValueCaps& cap : values)
        count += cap.isRange ? static_cast<size_t>(cap.usageMax - cap.usageMin) + 1 : 1;
    return count;
}

} // namespace

HidDevice::HidDevice(HidBackend& backend) : backend_(backend) {}

HidDevice::~HidDevice()
{
    Close();
    ReleasePaths();
}

bool HidDevice::EnumeratePaths()
{
    // The old list is cleared first, so a failed enumeration leaves an empty list rather than the
    // previous one.
    ReleasePaths();
    std::vector<std::string> found;
    if (!EnumerateCollectionPaths(backend_, found))
        return false;
    paths_ = std::move(found);
    return true;
}

const std::string* HidDevice::NextPath()
{
    if (pathCursor_ >= paths_.size())
        return nullptr;
    return &paths_[pathCursor_++];
}

void HidDevice::ReleasePaths()
{
    paths_.clear();
    pathCursor_ = 0;
}

bool HidDevice::Open(std::string_view path, bool wantRead, bool wantWrite, bool overlapped, bool exclusive)
{
    // A too-long path also closes the current link, so a failed Open never leaves the previous
    // collection open.
    if (path.size() > kMaxPathLength) {
        Close();
        return false;
    }
    wantRead_ = wantRead;
    wantWrite_ = wantWrite;
    overlapped_ = overlapped;
    exclusive_ = exclusive;
    devicePath_.assign(path);
    // The options are kept in members so that Reopen can repeat the same open later.
    return Reopen();
}

bool HidDevice::Reopen()
{
    // Closing first aborts the old link and frees its caps, so a failed reopen leaves the device
    // closed.
    Close();
    std::shared_ptr<HidNodeHandle> handle =
        backend_.OpenNode(NodePathOf(devicePath_), wantRead_, wantWrite_, exclusive_);
    if (!handle)
        return false;
    interfaceNumber_ = ParseInterfaceNumber(devicePath_);
    // Both are 0 when the tag is absent; FillCaps then takes the first collection.
    collectionNumber_ = ParseCollectionNumber(devicePath_);
    if (!FillCaps(*handle)) {
        FreeCaps();
        return false;
    }
    // The link is built completely before it is published under the lock, so CurrentLink never
    // hands out a half-filled one. The writer is created before `handle` is moved into the link,
    // because the move leaves `handle` empty.
    auto link = std::make_shared<OpenLink>();
    link->inputReportIds = collection_.ReportIds(HidReportType::Input);
    link->writer = std::make_unique<BoundedWriter>(handle);
    link->handle = std::move(handle);
    std::lock_guard lock(handleMutex_);
    link_ = std::move(link);
    return true;
}

void HidDevice::Close()
{
    // The link is taken under the lock but aborted outside it, so a blocked call never waits on
    // handleMutex_.
    std::shared_ptr<OpenLink> old;
    {
        std::lock_guard lock(handleMutex_);
        old = std::move(link_);
    }
    if (old) {
        // A read or write blocked on it returns false at once; it still holds `old`, so the
        // handle and the report IDs it uses live until it has returned.
        old->handle->Abort();
        old->writer->Cancel();
    }
    // Runs even when nothing was open, so caps are always reset.
    FreeCaps();
}

// Unlike Close, link_ stays, so IsOpen remains true and the caps stay readable; later I/O fails
// because the aborted handle fails every call.
void HidDevice::Abort()
{
    if (std::shared_ptr<OpenLink> link = CurrentLink()) {
        link->handle->Abort();
        link->writer->Cancel();
    }
}

bool HidDevice::IsOpen() const
{
    std::lock_guard lock(handleMutex_);
    return link_ != nullptr;
}

std::shared_ptr<HidDevice::OpenLink> HidDevice::CurrentLink() const
{
    std::lock_guard lock(handleMutex_);
    return link_;
}

bool HidDevice::FillCaps(HidNodeHandle& handle)
{
    const HidDescriptorParse parse = ParseHidReportDescriptor(handle.ReportDescriptor());
    if (!parse.ok || parse.collections.empty())
        return false;
    // collectionNumber_ 0 gives index 0, "&col04" gives index 3; a number past the parsed
    // collections fails the open.
    const size_t index = collectionNumber_ > 0 ? collectionNumber_ - 1u : 0u;
    if (index >= parse.collections.size())
        return false;
    collection_ = parse.collections[index];

    const HidNodeInfo info = handle.Info();
    attributes_ = {info.vendorId, info.productId, info.versionNumber};

    caps_ = HidCaps{};
    caps_.usage = collection_.usage;
    caps_.usagePage = collection_.usagePage;
    caps_.inputReportByteLength = collection_.ReportByteLength(HidReportType::Input);
    caps_.outputReportByteLength = collection_.ReportByteLength(HidReportType::Output);
    caps_.featureReportByteLength = collection_.ReportByteLength(HidReportType::Feature);
    caps_.numberLinkCollectionNodes = collection_.numberLinkCollectionNodes;
    // Listed as Input, Output, Feature and indexed by the numeric report type t, like reports_.
    uint16_t* buttonCounts[] = {&caps_.numberInputButtonCaps, &caps_.numberOutputButtonCaps,
                                &caps_.numberFeatureButtonCaps};
    uint16_t* valueCounts[] = {&caps_.numberInputValueCaps, &caps_.numberOutputValueCaps,
                               &caps_.numberFeatureValueCaps};

    for (int t = 0; t < kHidReportTypeCount; ++t) {
        const auto type = static_cast<HidReportType>(t);
        HidReportData& report = reports_[t];
        report.reportBuffer.assign(collection_.ReportByteLength(type), 0);
        report.buttonCaps = collection_.ButtonCaps(type);
        report.valueCaps = collection_.ValueCaps(type);
        *buttonCounts[t] = static_cast<uint16_t>(report.buttonCaps.size());
        *valueCounts[t] = static_cast<uint16_t>(report.valueCaps.size());

        report.data.clear();
        report.data.reserve(CountDataItems(report.buttonCaps, report.valueCaps));
        for (const HidButtonCaps& cap : report.buttonCaps) {
            HidDataItem item;
            item.isButton = true;
            item.usagePage = cap.usagePage;
            item.reportId = cap.reportId;
            item.usageMin = cap.usageMin;
            // A single-usage cap gets usageMin == usageMax, so UnpackReport filters ranges and
            // single usages the same way.
            item.usageMax = cap.isRange ? cap.usageMax : cap.usageMin;
            // Sized to the longest usage list of this page, so HidGetUsages results fit;
            // zero-filled.
            item.maxUsageListLength = static_cast<uint32_t>(HidMaxUsageListLength(collection_, type, cap.usagePage));
            item.usages.assign(item.maxUsageListLength, 0);
            report.data.push_back(std::move(item));
        }
        for (const HidValueCaps& cap : report.valueCaps) {
            const uint32_t last = cap.isRange ? cap.usageMax : cap.usageMin;
            // One item per usage: a value range 0x30..0x31 gives two items.
            for (uint32_t usage = cap.usageMin; usage <= last; ++usage) {
                HidDataItem item;
                item.usagePage = cap.usagePage;
                item.reportId = cap.reportId;
                item.usage = static_cast<uint16_t>(usage);
                report.data.push_back(std::move(item));
            }
        }
    }
    return true;
}

void HidDevice::FreeCaps()
{
    for (HidReportData& report : reports_)
        report = HidReportData{};
    collection_ = HidCollectionCaps{};
    caps_ = HidCaps{};
    attributes_ = HidAttributes{};
}

bool HidDevice::OpenLink::BelongsToCollection(uint8_t reportId) const
{
    const std::vector<uint8_t>& ids = inputReportIds;
    if (ids.size() == 1 && ids.front() == 0)
        return true;  // the interface uses no report IDs: every report is ours
    return std::find(ids.begin(), ids.end(), reportId) != ids.end();
}

bool HidDevice::ReadReport(uint8_t* buffer, size_t length, size_t* bytesRead, int timeoutMs)
{
    if (bytesRead)
        *bytesRead = 0;
    std::shared_ptr<OpenLink> link = CurrentLink();
    if (!link || buffer == nullptr || length == 0)
        return false;
    HidNodeHandle& handle = *link->handle;

    readPending_ = true;
    const bool forever = timeoutMs < 0;
    // The deadline is fixed once, so skipping other collections' reports never lengthens the total
    // wait.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
    bool ok = false;
    // On Linux one node carries every collection of its interface; reports of the other
    // collections are skipped here so that each link sees only its own.
    for (;;) {
        const int got = handle.Read(buffer, length, RemainingMs(forever, deadline));
        // 0 (time-out) and -1 (error, unplug, abort) both end the read with false.
        if (got <= 0)
            break;
        // Backends put the report ID byte first (0 when the interface has none).
        if (link->BelongsToCollection(buffer[0])) {
            if (bytesRead)
                *bytesRead = static_cast<size_t>(got);
            ok = true;
            break;
        }
        // When waiting forever, only a matching report or a failed read ends the loop.
        if (!forever && Clock::now() >= deadline)
            break;
    }
    readPending_ = false;
    return ok;
}

size_t HidDevice::DrainInputReports()
{
    std::shared_ptr<OpenLink> link = CurrentLink();
    if (!link)
        return 0;
    // hidraw keeps 64 reports per open file; a device that keeps sending must not hold us here.
    constexpr size_t kMaxReads = 64;
    uint8_t scratch[1024];
    size_t dropped = 0;
    // A zero time-out polls: the loop stops at the first empty poll or error, or after 64 reads.
    // Reports of other collections are read and discarded too, but not counted.
    for (size_t reads = 0; reads < kMaxReads && link->handle->Read(scratch, sizeof scratch, 0) > 0; ++reads)
        dropped += link->BelongsToCollection(scratch[0]) ? 1 : 0;
    return dropped;
}

bool HidDevice::WriteReport(const uint8_t* buffer, size_t length, size_t* bytesWritten, int timeoutMs)
{
    if (bytesWritten)
        *bytesWritten = 0;
    std::shared_ptr<OpenLink> link = CurrentLink();
    if (!link || buffer == nullptr || length == 0)
        return false;
    writePending_ = true;
    // The BoundedWriter enforces the time limit; a stalled OS write finishes in the background.
    const int written = link->writer->Write(buffer, length, timeoutMs);
    writePending_ = false;
    if (written <= 0)
        return false;
    if (bytesWritten)
        *bytesWritten = static_cast<size_t>(written);
    return true;
}

bool HidDevice::SetOutputReport(const uint8_t* buffer, size_t length)
{
    std::shared_ptr<OpenLink> link = CurrentLink();
    return link && buffer != nullptr && length > 0 &&
           link->writer->SetOutputReport(buffer, length, kSetOutputReportTimeoutMs);
}

bool HidDevice::SetOutputReports(const uint8_t* buffer, size_t reportLength, size_t count)
{
    std::shared_ptr<OpenLink> link = CurrentLink();
    return link && link->writer->SetOutputReports(buffer, reportLength, count, kSetOutputReportTimeoutMs);
}

bool HidDevice::UnpackReport(const uint8_t* report, size_t reportLength, HidReportType type,
                             std::vector<HidDataItem>& items, const HidCollectionCaps& caps)
{
    // report[0] is read below as the report ID, so an empty report is refused.
    if (report == nullptr || reportLength == 0)
        return false;
    // Reports can arrive shorter than the collection's longest; the parser reads whole reports,
    // so a short one is taken as zero-filled to full length, as Windows delivers it.
    std::vector<uint8_t> padded;
    std::span<const uint8_t> bytes(report, reportLength);
    // Example: an input length of 8 and a 3-byte report give 8 bytes with bytes 3..7 zero.
    if (const uint16_t full = caps.ReportByteLength(type); reportLength < full) {
        padded.assign(full, 0);
        std::copy(report, report + reportLength, padded.begin());
        bytes = padded;
    }
    std::vector<uint16_t> pressed;
    for (HidDataItem& item : items) {
        // Items of other report IDs keep their previous values and isDataSet.
        if (item.reportId != report[0])
            continue;
        if (item.isButton) {
            pressed.clear();
            // HidGetUsages returns every pressed usage of the page, and several button caps may
            // share a page. Example: item range 1..8 with pressed {3, 10} leaves usages [3, 0,
            // ...].
            item.status = HidGetUsages(caps, type, item.usagePage, 0, bytes, pressed, item.maxUsageListLength);
            // Keep, in order, only the usages this item covers, packed at the start.
            size_t kept = 0;
            for (uint16_t usage : pressed) {
                if (usage >= item.usageMin && usage <= item.usageMax && kept < item.usages.size())
                    item.usages[kept++] = usage;
            }
            if (kept < item.usages.size())
                item.usages[kept] = 0;
        } else {
            uint32_t value = 0;
            const uint32_t status = HidGetUsageValue(caps, type, item.usagePage, 0, item.usage, bytes, value);
            // A failed value read stops the whole unpack: earlier items are already updated, later
            // ones untouched.
            if (status != kHidStatusSuccess) {
                item.status = status;
                return false;
            }
            item.value = value;
            // The scaled status is only recorded; it does not fail the unpack.
            item.status = HidGetScaledUsageValue(caps, type, item.usagePage, 0, item.usage, bytes, item.scaledValue);
        }
        item.isDataSet = true;
    }
    return true;
}

bool HidDevice::UnpackReport(const uint8_t* report, size_t reportLength, HidReportType type)
{
    return UnpackReport(report, reportLength, type, Report(type).data, collection_);
}

uint16_t HidDevice::ParseVendorId(std::string_view path) { return ParseHexAfterTag(path, "vid_"); }
uint16_t HidDevice::ParseProductId(std::string_view path) { return ParseHexAfterTag(path, "pid_"); }
uint16_t HidDevice::ParseInterfaceNumber(std::string_view path) { return ParseHexAfterTag(path, "&mi_"); }
uint16_t HidDevice::ParseCollectionNumber(std::string_view path) { return ParseHexAfterTag(path, "&col"); }

} // namespace t47
