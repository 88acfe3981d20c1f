// Report-descriptor parsing into the caps the Windows HID parser computes. Its ways, which
// code written against those caps relies on:
// - Each report starts with its report-ID byte, counted even when the descriptor uses no IDs;
//   a collection's report length of a type is that of its longest report of that type.
// - A variable item gives one cap per usage (a range counts as one, covering a field per
//   usage) in declaration order of the fields; the last usage takes every field left. The caps
//   are listed last usage first and numbered with data indices in that listed order.
// - An array item gives one cap per usage, all over the same fields, listed last usage first
//   but numbered in declaration order, because an array value selects a usage by that order.
// - A field is a button when it is one bit wide or part of an array, else a value; only an
//   array button keeps its logical extent.
// - Constant items give caps only when variable and naming a usage (named padding).
// - Global items carry over from one top-level collection to the next; a usage takes the usage
//   page current when the usage item is read.

#include "transport/HidReportDescriptor.h"

#include "transport/HidDescriptorItems.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <optional>
#include <utility>

namespace t47 {

namespace {

using hid::DescriptorItem;
using hid::DescriptorItemReader;
using hid::ItemReadResult;
using hid::ItemType;

// Limits that keep every field of the caps within its type and the memory bounded on hostile input.
constexpr uint32_t kReportIdBits = 8;       ///< every report counts its report-ID byte, used or not
constexpr uint32_t kMaxReportBits = 0xFFFF; ///< bit positions and byte lengths are 16-bit
constexpr uint32_t kMaxReportId = 0xFF;
constexpr uint32_t kDataIndexLimit = 0x10000; ///< data indices are 16-bit
constexpr size_t kMaxGlobalStackDepth = 64;
constexpr size_t kMaxCollectionDepth = 64;
constexpr size_t kMaxLinkCollections = 0xFFFF;
constexpr size_t kReportIdCount = 256;

struct GlobalState
{
    uint16_t usagePage = 0;
    int32_t logicalMin = 0;
    int32_t logicalMax = 0;
    int32_t physicalMin = 0;
    int32_t physicalMax = 0;
    uint32_t unitExponent = 0;
    uint32_t unit = 0;
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint8_t reportId = 0;
};

/// One usage or usage range declared for the next main item, with its page.
struct UsageEntry
{
    uint16_t page = 0;
    uint16_t min = 0;
    uint16_t max = 0;
    bool isRange = false;

    uint32_t UsageCount() const { return static_cast<uint32_t>(max) - min + 1; }
    bool IsZero() const { return min == 0 && max == 0; }
};

struct RangeBound
{
    bool set = false;
    uint16_t page = 0;
    uint16_t usage = 0;
};

struct LocalState
{
    std::vector<UsageEntry> usages;
    RangeBound rangeMin;
    RangeBound rangeMax;
    bool stringRange = false;
    bool designatorRange = false;
    bool inDelimiterSet = false;
    bool delimiterSetFilled = false;
};

struct LinkNode
{
    uint16_t usagePage = 0;
    uint16_t usage = 0;
};

/// A top-level collection while its items are being read.
struct CollectionBuilder
{
    HidCollectionCaps caps;
    std::vector<LinkNode> nodes; ///< link collections, index 0 the top-level one
    std::vector<uint16_t> open;  ///< nodes of the collections open right now, innermost last
    uint32_t nextDataIndex[kHidReportTypeCount] = {0, 0, 0};
    std::bitset<kReportIdCount> reportSeen[kHidReportTypeCount];
};

/// Where one cap's fields lie and which usages they carry.
struct CapPlacement
{
    UsageEntry usage;
    uint32_t bitPosition = 0;
    uint32_t reportCount = 0;
    uint32_t dataIndexMin = 0;
};

class DescriptorParser
{
  public:
    HidDescriptorParse Run(std::span<const uint8_t> descriptor);

  private:
    bool OnMain(const DescriptorItem& item);
    bool OnGlobal(const DescriptorItem& item);
    bool OnLocal(const DescriptorItem& item);

    bool AddField(HidReportType type, uint32_t flags);
    bool AddCaps(HidReportType type, uint32_t flags, uint32_t startBit);
    bool AddVariableCaps(HidReportType type, uint32_t flags, uint32_t startBit,
                         const std::vector<UsageEntry>& usages);
    bool AddArrayCaps(HidReportType type, uint32_t flags, uint32_t startBit,
                      const std::vector<UsageEntry>& usages);
    bool TakeDataIndices(HidReportType type, uint32_t count, uint32_t& first);
    void EmitCap(HidReportType type, uint32_t flags, bool isArray, const CapPlacement& placement);
    HidButtonCaps MakeButtonCap(uint32_t flags, bool isArray, const CapPlacement& placement) const;
    HidValueCaps MakeValueCap(uint32_t flags, const CapPlacement& placement) const;

    bool OpenCollection();
    bool CloseCollection();
    void FinishTopLevelCollection();

    void AddUsage(UsageEntry entry);
    void SetRangeBound(RangeBound& bound, const DescriptorItem& item);
    void CompleteRange(bool forceLoneBound);
    std::pair<uint16_t, uint16_t> PageAndUsage(const DescriptorItem& item) const;
    void ResetLocals() { locals_ = LocalState{}; }

    bool Fail(std::string reason);

    GlobalState globals_;
    std::vector<GlobalState> globalStack_;
    LocalState locals_;
    std::optional<CollectionBuilder> current_;
    std::vector<HidCollectionCaps> finished_;
    /// Bits of each report laid out so far, report-ID byte included; 0 = report not seen yet.
    std::array<std::array<uint32_t, kReportIdCount>, kHidReportTypeCount> reportBits_{};
    size_t itemOffset_ = 0;
    std::string error_;
};

HidDescriptorParse DescriptorParser::Run(std::span<const uint8_t> descriptor)
{
    HidDescriptorParse result;
    DescriptorItemReader reader(descriptor);
    DescriptorItem item;
    bool ok = true;
    for (;;) {
        const ItemReadResult read = reader.Next(item);
        if (read == ItemReadResult::End)
            break;
        itemOffset_ = item.offset;
        if (read == ItemReadResult::Truncated) {
            itemOffset_ = reader.Offset();
            ok = Fail("item runs past the end of the descriptor");
            break;
        }
        switch (item.type) {
        case ItemType::Main:
            ok = OnMain(item);
            break;
        case ItemType::Global:
            ok = OnGlobal(item);
            break;
        case ItemType::Local:
            ok = OnLocal(item);
            break;
        case ItemType::Reserved:
            break; // long items and reserved types carry nothing we use
        }
        if (!ok)
            break;
    }
    itemOffset_ = descriptor.size();
    if (ok && current_)
        ok = Fail("collection not closed at the end of the descriptor");
    if (ok && finished_.empty())
        ok = Fail(descriptor.empty() ? "empty descriptor" : "no top-level collection");

    result.ok = ok;
    if (ok)
        result.collections = std::move(finished_);
    else
        result.error = std::move(error_);
    return result;
}

bool DescriptorParser::Fail(std::string reason)
{
    error_ = "offset " + std::to_string(itemOffset_) + ": " + std::move(reason);
    return false;
}

bool DescriptorParser::OnMain(const DescriptorItem& item)
{
    CompleteRange(true);
    bool ok = true;
    switch (item.tag) {
    case hid::main_tag::kInput:
        ok = AddField(HidReportType::Input, item.data);
        break;
    case hid::main_tag::kOutput:
        ok = AddField(HidReportType::Output, item.data);
        break;
    case hid::main_tag::kFeature:
        ok = AddField(HidReportType::Feature, item.data);
        break;
    case hid::main_tag::kCollection:
        ok = OpenCollection();
        break;
    case hid::main_tag::kEndCollection:
        ok = CloseCollection();
        break;
    default:
        break; // reserved main tags are skipped like the Windows parser does
    }
    ResetLocals();
    return ok;
}

bool DescriptorParser::OnGlobal(const DescriptorItem& item)
{
    switch (item.tag) {
    case hid::global_tag::kUsagePage:
        globals_.usagePage = static_cast<uint16_t>(item.data);
        break;
    case hid::global_tag::kLogicalMinimum:
        globals_.logicalMin = item.SignedData();
        break;
    case hid::global_tag::kLogicalMaximum:
        globals_.logicalMax = item.SignedData();
        break;
    case hid::global_tag::kPhysicalMinimum:
        globals_.physicalMin = item.SignedData();
        break;
    case hid::global_tag::kPhysicalMaximum:
        globals_.physicalMax = item.SignedData();
        break;
    case hid::global_tag::kUnitExponent:
        globals_.unitExponent = static_cast<uint32_t>(item.SignedData());
        break;
    case hid::global_tag::kUnit:
        globals_.unit = static_cast<uint32_t>(item.SignedData());
        break;
    case hid::global_tag::kReportSize:
        globals_.reportSize = item.data;
        break;
    case hid::global_tag::kReportCount:
        globals_.reportCount = item.data;
        break;
    case hid::global_tag::kReportId:
        if (item.data == 0 || item.data > kMaxReportId)
            return Fail("report ID " + std::to_string(item.data) + " outside 1..255");
        globals_.reportId = static_cast<uint8_t>(item.data);
        break;
    case hid::global_tag::kPush:
        if (globalStack_.size() >= kMaxGlobalStackDepth)
            return Fail("push nested too deep");
        globalStack_.push_back(globals_);
        break;
    case hid::global_tag::kPop:
        if (globalStack_.empty())
            return Fail("pop without push");
        globals_ = globalStack_.back();
        globalStack_.pop_back();
        break;
    default:
        break; // reserved global tags
    }
    return true;
}

bool DescriptorParser::OnLocal(const DescriptorItem& item)
{
    switch (item.tag) {
    case hid::local_tag::kUsage: {
        const auto [page, usage] = PageAndUsage(item);
        AddUsage(UsageEntry{page, usage, usage, false});
        break;
    }
    case hid::local_tag::kUsageMinimum:
        SetRangeBound(locals_.rangeMin, item);
        break;
    case hid::local_tag::kUsageMaximum:
        SetRangeBound(locals_.rangeMax, item);
        break;
    case hid::local_tag::kStringIndex:
        locals_.stringRange = false;
        break;
    case hid::local_tag::kStringMinimum:
    case hid::local_tag::kStringMaximum:
        locals_.stringRange = true;
        break;
    case hid::local_tag::kDesignatorIndex:
        locals_.designatorRange = false;
        break;
    case hid::local_tag::kDesignatorMinimum:
    case hid::local_tag::kDesignatorMaximum:
        locals_.designatorRange = true;
        break;
    case hid::local_tag::kDelimiter:
        // Alternative usages of a delimited set are not offered: the first one of each set
        // stands for the control, the rest are read and dropped.
        locals_.inDelimiterSet = item.data == 1;
        locals_.delimiterSetFilled = false;
        break;
    default:
        break; // reserved local tags
    }
    return true;
}

std::pair<uint16_t, uint16_t> DescriptorParser::PageAndUsage(const DescriptorItem& item) const
{
    // A four-byte usage carries its own page in the high half (an extended usage).
    const auto page = static_cast<uint16_t>(item.size == 4 ? item.data >> 16 : 0);
    return {page != 0 ? page : globals_.usagePage, static_cast<uint16_t>(item.data)};
}

void DescriptorParser::AddUsage(UsageEntry entry)
{
    if (locals_.inDelimiterSet) {
        if (locals_.delimiterSetFilled)
            return;
        locals_.delimiterSetFilled = true;
    }
    locals_.usages.push_back(entry);
}

void DescriptorParser::SetRangeBound(RangeBound& bound, const DescriptorItem& item)
{
    const auto [page, usage] = PageAndUsage(item);
    bound = RangeBound{true, page, usage};
    CompleteRange(false);
}

void DescriptorParser::CompleteRange(bool forceLoneBound)
{
    RangeBound& low = locals_.rangeMin;
    RangeBound& high = locals_.rangeMax;
    if (!low.set && !high.set)
        return;
    if (!(low.set && high.set)) {
        if (!forceLoneBound)
            return;
        // A lone minimum or maximum before its main item stands for a range of one usage.
        (low.set ? high : low) = low.set ? low : high;
    }
    UsageEntry entry;
    entry.page = high.page;
    entry.min = std::min(low.usage, high.usage);
    entry.max = std::max(low.usage, high.usage);
    entry.isRange = true;
    low = RangeBound{};
    high = RangeBound{};
    AddUsage(entry);
}

bool DescriptorParser::AddField(HidReportType type, uint32_t flags)
{
    const auto t = static_cast<size_t>(type);
    uint32_t& used = reportBits_[t][globals_.reportId];
    if (used == 0)
        used = kReportIdBits;
    const uint64_t bits = static_cast<uint64_t>(globals_.reportSize) * globals_.reportCount;
    if (used + bits > kMaxReportBits)
        return Fail("report " + std::to_string(globals_.reportId) + " longer than " +
                    std::to_string(kMaxReportBits / 8) + " bytes");
    const uint32_t startBit = used;
    used += static_cast<uint32_t>(bits);

    if (!current_)
        return true; // a field outside every collection occupies its bits but belongs to no one
    HidCollectionCaps& caps = current_->caps;
    current_->reportSeen[t].set(globals_.reportId);
    caps.reportByteLength[t] =
        std::max<uint16_t>(caps.reportByteLength[t], static_cast<uint16_t>((used + 7) / 8));
    if (bits == 0)
        return true;
    return AddCaps(type, flags, startBit);
}

bool DescriptorParser::AddCaps(HidReportType type, uint32_t flags, uint32_t startBit)
{
    std::vector<UsageEntry> usages = locals_.usages;
    const bool variable = (flags & hid::main_flag::kVariable) != 0;
    if (flags & hid::main_flag::kConstant) {
        // Padding gets caps only as a variable item that names a usage; the Windows parser
        // lists no others.
        const bool named =
            std::any_of(usages.begin(), usages.end(), [](const UsageEntry& u) { return !u.IsZero(); });
        if (!variable || !named)
            return true;
    }
    if (usages.empty())
        usages.push_back(UsageEntry{globals_.usagePage, 0, 0, false});
    if (variable)
        return AddVariableCaps(type, flags, startBit, usages);
    return AddArrayCaps(type, flags, startBit, usages);
}

bool DescriptorParser::TakeDataIndices(HidReportType type, uint32_t count, uint32_t& first)
{
    uint32_t& next = current_->nextDataIndex[static_cast<size_t>(type)];
    if (next + static_cast<uint64_t>(count) > kDataIndexLimit)
        return Fail("more than 65536 data indices in one report type");
    first = next;
    next += count;
    return true;
}

bool DescriptorParser::AddVariableCaps(HidReportType type, uint32_t flags, uint32_t startBit,
                                       const std::vector<UsageEntry>& usages)
{
    // Each usage takes one field (a range one per usage) in declaration order; the last one
    // takes every field left. Usages beyond the report count get no field.
    std::vector<CapPlacement> placements;
    uint32_t field = 0;
    uint32_t remaining = globals_.reportCount;
    for (size_t i = 0; i < usages.size() && remaining > 0; ++i) {
        const bool last = i + 1 == usages.size();
        const uint32_t count = last ? remaining : std::min(usages[i].UsageCount(), remaining);
        CapPlacement placement;
        placement.usage = usages[i];
        placement.bitPosition = startBit + field * globals_.reportSize;
        placement.reportCount = count;
        placements.push_back(placement);
        field += count;
        remaining -= count;
    }
    // The Windows parser lists the caps of one item last usage first, numbering data indices
    // in that listed order.
    for (auto it = placements.rbegin(); it != placements.rend(); ++it) {
        if (!TakeDataIndices(type, it->usage.UsageCount(), it->dataIndexMin))
            return false;
        EmitCap(type, flags, false, *it);
    }
    return true;
}

bool DescriptorParser::AddArrayCaps(HidReportType type, uint32_t flags, uint32_t startBit,
                                    const std::vector<UsageEntry>& usages)
{
    // All usages of an array share its fields; the data indices follow the declaration
    // order (an array value selects by that order) while the caps are listed last usage first.
    uint32_t total = 0;
    for (const UsageEntry& usage : usages)
        total += usage.UsageCount();
    uint32_t firstIndex = 0;
    if (!TakeDataIndices(type, total, firstIndex))
        return false;

    std::vector<CapPlacement> placements;
    uint32_t index = firstIndex;
    for (const UsageEntry& usage : usages) {
        CapPlacement placement;
        placement.usage = usage;
        placement.bitPosition = startBit;
        placement.reportCount = globals_.reportCount;
        placement.dataIndexMin = index;
        placements.push_back(placement);
        index += usage.UsageCount();
    }
    for (auto it = placements.rbegin(); it != placements.rend(); ++it)
        EmitCap(type, flags, true, *it);
    return true;
}

void DescriptorParser::EmitCap(HidReportType type, uint32_t flags, bool isArray,
                               const CapPlacement& placement)
{
    const auto t = static_cast<size_t>(type);
    if (isArray || globals_.reportSize == 1)
        current_->caps.buttonCaps[t].push_back(MakeButtonCap(flags, isArray, placement));
    else
        current_->caps.valueCaps[t].push_back(MakeValueCap(flags, placement));
}

template <typename Caps>
void FillCommonCapFields(Caps& cap, uint32_t flags, const CapPlacement& placement, uint8_t reportId,
                         uint16_t linkCollection, const LinkNode& link, const LocalState& locals,
                         uint32_t reportSize)
{
    cap.usagePage = placement.usage.page;
    cap.reportId = reportId;
    cap.bitField = static_cast<uint16_t>(flags);
    cap.linkCollection = linkCollection;
    cap.linkUsage = link.usage;
    cap.linkUsagePage = link.usagePage;
    cap.isRange = placement.usage.isRange;
    cap.isStringRange = locals.stringRange;
    cap.isDesignatorRange = locals.designatorRange;
    cap.isAbsolute = (flags & hid::main_flag::kRelative) == 0;
    cap.reportCount = static_cast<uint16_t>(placement.reportCount);
    cap.bitSize = static_cast<uint16_t>(reportSize);
    cap.bitPosition = static_cast<uint16_t>(placement.bitPosition);
    cap.usageMin = placement.usage.min;
    cap.usageMax = placement.usage.isRange ? placement.usage.max : placement.usage.min;
    cap.dataIndexMin = static_cast<uint16_t>(placement.dataIndexMin);
    cap.dataIndexMax = static_cast<uint16_t>(placement.dataIndexMin + placement.usage.UsageCount() - 1);
}

HidButtonCaps DescriptorParser::MakeButtonCap(uint32_t flags, bool isArray,
                                              const CapPlacement& placement) const
{
    const uint16_t linkCollection = current_->open.back();
    HidButtonCaps cap;
    FillCommonCapFields(cap, flags, placement, globals_.reportId, linkCollection,
                        current_->nodes[linkCollection], locals_, globals_.reportSize);
    // Only an array's logical extent means something to a button (it maps values to usages).
    if (isArray) {
        cap.logicalMin = globals_.logicalMin;
        cap.logicalMax = globals_.logicalMax;
    }
    return cap;
}

HidValueCaps DescriptorParser::MakeValueCap(uint32_t flags, const CapPlacement& placement) const
{
    const uint16_t linkCollection = current_->open.back();
    HidValueCaps cap;
    FillCommonCapFields(cap, flags, placement, globals_.reportId, linkCollection,
                        current_->nodes[linkCollection], locals_, globals_.reportSize);
    cap.hasNull = (flags & hid::main_flag::kNullState) != 0;
    cap.unitsExp = globals_.unitExponent;
    cap.units = globals_.unit;
    cap.logicalMin = globals_.logicalMin;
    cap.logicalMax = globals_.logicalMax;
    cap.physicalMin = globals_.physicalMin;
    cap.physicalMax = globals_.physicalMax;
    return cap;
}

bool DescriptorParser::OpenCollection()
{
    const UsageEntry usage =
        locals_.usages.empty() ? UsageEntry{globals_.usagePage, 0, 0, false} : locals_.usages.front();
    const LinkNode node{usage.page, usage.min};
    if (!current_) {
        current_.emplace();
        current_->caps.usagePage = node.usagePage;
        current_->caps.usage = node.usage;
        current_->nodes.push_back(node);
        current_->open.push_back(0);
        return true;
    }
    if (current_->open.size() >= kMaxCollectionDepth)
        return Fail("collections nested too deep");
    if (current_->nodes.size() >= kMaxLinkCollections)
        return Fail("too many collections");
    current_->nodes.push_back(node);
    current_->open.push_back(static_cast<uint16_t>(current_->nodes.size() - 1));
    return true;
}

bool DescriptorParser::CloseCollection()
{
    if (!current_)
        return Fail("End Collection without an open collection");
    current_->open.pop_back();
    if (current_->open.empty())
        FinishTopLevelCollection();
    return true;
}

void DescriptorParser::FinishTopLevelCollection()
{
    HidCollectionCaps& caps = current_->caps;
    caps.numberLinkCollectionNodes = static_cast<uint16_t>(current_->nodes.size());
    for (size_t t = 0; t < kHidReportTypeCount; ++t)
        for (size_t id = 0; id < kReportIdCount; ++id)
            if (current_->reportSeen[t].test(id))
                caps.reportIds[t].push_back(static_cast<uint8_t>(id));
    finished_.push_back(std::move(caps));
    current_.reset();
}

} // namespace

HidDescriptorParse ParseHidReportDescriptor(std::span<const uint8_t> descriptor)
{
    return DescriptorParser().Run(descriptor);
}

} // namespace t47
