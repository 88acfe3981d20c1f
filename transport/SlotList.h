#pragma once
// The slot list of discovery: one slot per row of the supported-device table, claimed while that
// collection is attached. The capture thread writes it and the UI thread reads it; every access
// takes the list's lock, so neither ever sees half an update.

#include "transport/DeviceEntry.h"

#include <mutex>
#include <optional>
#include <vector>

namespace t47 {

class SlotList {
public:
    SlotList();

    size_t Size() const { return kSupportedDevices.size(); }

    /// No slot is free (unattached with an empty path): scanning can be skipped.
    bool AllSlotsClaimed() const;

    /// Some row has the candidate's vendor, product, collection and interface, and a slot with
    /// those four values is free.
    bool IsCandidate(const DeviceEntry& candidate) const;

    /// Finds the row matching the candidate's vendor, product, collection, interface, usage page
    /// and usage, copies its kind code and link type into the candidate, and claims the first
    /// free slot with those six values. Returns the slot index, or -1.
    int ClaimSlot(DeviceEntry& candidate);

    /// Frees a slot (its collection has gone).
    void Release(int slot);

    /// The row for a vendor, product, kind code and link type, or -1.
    static int FindTableRow(uint16_t vendorId, uint16_t productId, uint16_t kindCode, uint16_t linkType);

    /// The slot's partner names it back, is attached and has a path.
    bool PartnerAttached(int slot) const;

    /// A copy of a slot; nullopt outside the list.
    std::optional<DeviceEntry> Slot(int slot) const;

    /// The identity a device object is known by for this slot: a receiver command slot whose
    /// partner names it back stands for its wired partner; a notification slot for the command
    /// slot of the same vendor, product and kind.
    DeviceEntry CanonicalIdentity(int slot) const;

    /// Indices of the attached slots.
    std::vector<int> AttachedSlots() const;

private:
    static bool Free(const DeviceEntry& slot) { return slot.attached == 0 && slot.path.empty(); }
    bool PartnerAttachedLocked(int slot) const;
    DeviceEntry CanonicalLocked(int slot) const;

    mutable std::mutex mutex_;
    std::vector<DeviceEntry> slots_;
};

} // namespace t47
