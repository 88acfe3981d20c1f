/*
 * Keeps one slot for each row of kSupportedDevices, in row order, and hands the slots out to
 * device entries found on the system. IsCandidate asks whether a free slot exists at an entry's
 * vendor, product, collection and interface. ClaimSlot also requires the usage page and usage to
 * match, copies the row's kind and link type into the entry, and marks the first free matching
 * slot attached with the entry's path and node identity until Release clears them. All slot access
 * takes the mutex; methods ending in Locked expect it to be held already.
 */
#include "transport/SlotList.h"

namespace t47 {
namespace {

// Same vendor, product, collection and interface: where a node sits, without its usage.
bool SameLocation(const DeviceEntry& a, const DeviceEntry& b)
{
    return a.vendorId == b.vendorId && a.productId == b.productId && a.collectionNumber == b.collectionNumber &&
           a.interfaceNumber == b.interfaceNumber;
}

bool SameCollection(const DeviceEntry& a, const DeviceEntry& b)
{
    return SameLocation(a, b) && a.usagePage == b.usagePage && a.usage == b.usage;
}

} // namespace

SlotList::SlotList()
{
    for (const SupportedRow& row : kSupportedDevices)
        slots_.push_back(row.ToEntry());
}

bool SlotList::AllSlotsClaimed() const
{
    std::lock_guard lock(mutex_);
    for (const DeviceEntry& slot : slots_)
        if (Free(slot))
            return false;
    return true;
}

// First requires a supported row at that location, then a free slot there. Usage is not compared,
// so an entry can pass here and still fail in ClaimSlot.
bool SlotList::IsCandidate(const DeviceEntry& candidate) const
{
    bool rowMatches = false;
    for (const SupportedRow& row : kSupportedDevices)
        rowMatches |= SameLocation(row.ToEntry(), candidate);
    if (!rowMatches)
        return false;
    std::lock_guard lock(mutex_);
    for (const DeviceEntry& slot : slots_)
        if (SameLocation(slot, candidate) && Free(slot))
            return true;
    return false;
}

int SlotList::ClaimSlot(DeviceEntry& candidate)
{
    const SupportedRow* match = nullptr;
    // The first row with the same collection decides the kind and link type. The candidate is
    // changed even when no slot is free and -1 is returned.
    for (const SupportedRow& row : kSupportedDevices) {
        if (SameCollection(row.ToEntry(), candidate)) {
            match = &row;
            break;
        }
    }
    if (match == nullptr)
        return -1;
    candidate.kindCode = match->kindCode;
    candidate.linkType = match->linkType;

    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < slots_.size(); ++i) {
        DeviceEntry& slot = slots_[i];
        // When several rows share a collection, only slots with the kind and link type of the
        // first such row can be claimed.
        if (SameCollection(slot, candidate) && slot.kindCode == candidate.kindCode &&
            slot.linkType == candidate.linkType && Free(slot)) {
            slot.attached = 1;
            slot.path = candidate.path;
            slot.nodeIdentity = candidate.nodeIdentity;
            return static_cast<int>(i);
        }
    }
    return -1;
}

void SlotList::Release(int slot)
{
    std::lock_guard lock(mutex_);
    // An out-of-range slot, such as the -1 that ClaimSlot returns on failure, is ignored.
    if (slot < 0 || static_cast<size_t>(slot) >= slots_.size())
        return;
    slots_[slot].attached = 0;
    slots_[slot].path.clear();
    slots_[slot].nodeIdentity.clear();
}

// Returns the index into kSupportedDevices of the row whose four fields all match, or -1; it reads
// no slot state and takes no lock.
int SlotList::FindTableRow(uint16_t vendorId, uint16_t productId, uint16_t kindCode, uint16_t linkType)
{
    for (size_t i = 0; i < kSupportedDevices.size(); ++i) {
        const SupportedRow& row = kSupportedDevices[i];
        if (row.vendorId == vendorId && row.productId == productId && row.kindCode == kindCode &&
            row.linkType == linkType)
            return static_cast<int>(i);
    }
    return -1;
}

// The partner link must point both ways (slot A names B, and B names A back), and B must be
// attached with a path.
bool SlotList::PartnerAttachedLocked(int slot) const
{
    if (slot < 0 || static_cast<size_t>(slot) >= slots_.size())
        return false;
    const DeviceEntry& self = slots_[slot];
    if (!self.hasPartner || self.partner >= slots_.size())
        return false;
    const DeviceEntry& partner = slots_[self.partner];
    return partner.partner == slot && partner.attached != 0 && !partner.path.empty();
}

bool SlotList::PartnerAttached(int slot) const
{
    std::lock_guard lock(mutex_);
    return PartnerAttachedLocked(slot);
}

std::optional<DeviceEntry> SlotList::Slot(int slot) const
{
    std::lock_guard lock(mutex_);
    if (slot < 0 || static_cast<size_t>(slot) >= slots_.size())
        return std::nullopt;
    return slots_[slot];
}

// A notification-link slot resolves through the first command-link slot with the same vendor,
// product and kind. That call lands on a command-link slot, so it recurses only one level. A
// receiver-kind slot with a mutual partner resolves to its partner.
DeviceEntry SlotList::CanonicalLocked(int slot) const
{
    const DeviceEntry& self = slots_[slot];
    if (self.linkType == kLinkNotification) {
        for (size_t i = 0; i < slots_.size(); ++i) {
            const DeviceEntry& other = slots_[i];
            if (other.linkType == kLinkCommand && other.vendorId == self.vendorId &&
                other.productId == self.productId && other.kindCode == self.kindCode)
                return CanonicalLocked(static_cast<int>(i));
        }
        return self;
    }
    if (self.IsReceiverKind() && self.hasPartner && self.partner < slots_.size() &&
        slots_[self.partner].partner == slot)
        return slots_[self.partner];
    return self;
}

DeviceEntry SlotList::CanonicalIdentity(int slot) const
{
    std::lock_guard lock(mutex_);
    if (slot < 0 || static_cast<size_t>(slot) >= slots_.size())
        return {};
    DeviceEntry identity = CanonicalLocked(slot);
    // The attachment fields are cleared so the result names the device, not the node it was found
    // on.
    identity.attached = 0;
    identity.path.clear();
    identity.nodeIdentity.clear();
    return identity;
}

// Returns the attached slot indexes in ascending order.
std::vector<int> SlotList::AttachedSlots() const
{
    std::lock_guard lock(mutex_);
    std::vector<int> attached;
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].attached)
            attached.push_back(static_cast<int>(i));
    return attached;
}

} // namespace t47
