#pragma once
// One opened HID top-level collection: its caps, its data items and timed, abortable report
// I/O. Used as the discovery probe, as the wired and receiver links of a command channel and
// as the notification links of device worker threads. Takes no lock of its own for I/O: users
// serialise their reads and writes; Close may come from any thread and releases a blocked read.
// What a read or write in progress needs (the handle and the report IDs of the collection) is
// shared with it, so Close frees nothing under its feet: the last call to return lets go.
// Caps(), Report() and UnpackReport() belong to the thread that opens and closes the device.

#include "transport/BoundedWriter.h"
#include "transport/HidBackend.h"
#include "transport/HidReportDescriptor.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace t47 {

/// The collection's caps as HIDP_CAPS gives them.
struct HidCaps {
    uint16_t usage = 0;
    uint16_t usagePage = 0;
    uint16_t inputReportByteLength = 0;
    uint16_t outputReportByteLength = 0;
    uint16_t featureReportByteLength = 0;
    uint16_t numberLinkCollectionNodes = 0;
    uint16_t numberInputButtonCaps = 0;
    uint16_t numberInputValueCaps = 0;
    uint16_t numberOutputButtonCaps = 0;
    uint16_t numberOutputValueCaps = 0;
    uint16_t numberFeatureButtonCaps = 0;
    uint16_t numberFeatureValueCaps = 0;
};

struct HidAttributes {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t versionNumber = 0;
};

/// One control of one report type, filled by UnpackReport.
struct HidDataItem {
    bool isButton = false;
    uint16_t usagePage = 0;
    uint32_t status = kHidStatusSuccess;  ///< last parser status for this item
    uint32_t reportId = 0;
    bool isDataSet = false;
    // Button part.
    uint32_t usageMin = 0;
    uint32_t usageMax = 0;
    uint32_t maxUsageListLength = 0;
    std::vector<uint16_t> usages;  ///< pressed usages in range, packed, 0 after the last when not full
    // Value part.
    uint16_t usage = 0;
    uint32_t value = 0;
    int32_t scaledValue = 0;
};

/// Report buffer, data items and caps of one report type.
struct HidReportData {
    std::vector<uint8_t> reportBuffer;  ///< zeroed at open, report byte length long
    std::vector<HidDataItem> data;
    std::vector<HidButtonCaps> buttonCaps;
    std::vector<HidValueCaps> valueCaps;
};

class HidDevice {
public:
    /// Longest device path kept, as the fixed path field it mirrors; longer paths are refused.
    static constexpr size_t kMaxPathLength = 260;
    /// Time-out value that waits without limit (notification links).
    static constexpr int kInfinite = -1;

    explicit HidDevice(HidBackend& backend);
    ~HidDevice();
    HidDevice(const HidDevice&) = delete;
    HidDevice& operator=(const HidDevice&) = delete;

    // Scanner: the path list of every present top-level collection.
    bool EnumeratePaths();
    /// The path at the cursor, advancing it; nullptr when the list is empty or exhausted. The
    /// string stays owned by the list until ReleasePaths or the next EnumeratePaths.
    const std::string* NextPath();
    void ReleasePaths();
    size_t PathCount() const { return paths_.size(); }

    /// Stores the options and the path, then Reopen. False (and closed) when the path is longer
    /// than kMaxPathLength, gone, or its caps cannot be read.
    bool Open(std::string_view path, bool wantRead, bool wantWrite, bool overlapped, bool exclusive);
    bool Reopen();
    /// Releases a pending read or write (it returns false), frees caps and buffers and closes
    /// the handle. Safe to call from another thread than the one blocked in ReadReport.
    void Close();
    /// Releases a pending read or write and fails every later one until the next open, but keeps
    /// caps and data items: a worker still unpacking its last report is not pulled from under.
    void Abort();
    bool IsOpen() const;

    /// One read of an input report of this collection (reports with other report IDs of the same
    /// interface are passed over). timeoutMs < 0 waits until a report comes or Close is called.
    bool ReadReport(uint8_t* buffer, size_t length, size_t* bytesRead, int timeoutMs);
    /// Reads and drops every input report of this collection that is already waiting: answers
    /// that came after their request gave up must not pass for the answer to the next one.
    /// Returns how many were dropped (at most what the OS queue of one handle holds).
    size_t DrainInputReports();
    /// One write that takes no longer than timeoutMs, even when the OS write blocks on a stalled
    /// device; the write then completes (or fails) in the background.
    bool WriteReport(const uint8_t* buffer, size_t length, size_t* bytesWritten, int timeoutMs);
    /// Output report over the control pipe (what HidD_SetOutputReport does), given up after
    /// kSetOutputReportTimeoutMs like a write on a stalled device.
    bool SetOutputReport(const uint8_t* buffer, size_t length);
    /// `count` output reports of `reportLength` bytes, back to back in `buffer`, as one job of
    /// the writing thread (see BoundedWriter::SetOutputReports); true when all went through.
    bool SetOutputReports(const uint8_t* buffer, size_t reportLength, size_t count);
    static constexpr int kSetOutputReportTimeoutMs = 1000;

    /// Fills the items of `report`'s report ID from the report. False when a value control could
    /// not be read (items already filled keep their values).
    static bool UnpackReport(const uint8_t* report, size_t reportLength, HidReportType type,
                             std::vector<HidDataItem>& items, const HidCollectionCaps& caps);
    /// UnpackReport on this collection's own data items of `type`.
    bool UnpackReport(const uint8_t* report, size_t reportLength, HidReportType type);

    static uint16_t ParseVendorId(std::string_view path);
    static uint16_t ParseProductId(std::string_view path);
    static uint16_t ParseInterfaceNumber(std::string_view path);
    static uint16_t ParseCollectionNumber(std::string_view path);

    const std::string& DevicePath() const { return devicePath_; }
    const HidCaps& Caps() const { return caps_; }
    const HidAttributes& Attributes() const { return attributes_; }
    uint16_t InterfaceNumber() const { return interfaceNumber_; }
    uint16_t CollectionNumber() const { return collectionNumber_; }
    const HidReportData& Report(HidReportType type) const { return reports_[static_cast<int>(type)]; }
    HidReportData& Report(HidReportType type) { return reports_[static_cast<int>(type)]; }
    bool ReadPending() const { return readPending_; }
    bool WritePending() const { return writePending_; }

private:
    bool FillCaps(HidNodeHandle& handle);
    void FreeCaps();
    /// One open of the node, shared with the calls in progress on it.
    struct OpenLink {
        std::shared_ptr<HidNodeHandle> handle;
        std::vector<uint8_t> inputReportIds;  ///< {0}: the interface numbers no reports
        std::unique_ptr<BoundedWriter> writer;
        bool BelongsToCollection(uint8_t reportId) const;
    };

    std::shared_ptr<OpenLink> CurrentLink() const;

    HidBackend& backend_;

    std::vector<std::string> paths_;
    size_t pathCursor_ = 0;

    bool wantRead_ = false;
    bool wantWrite_ = false;
    bool overlapped_ = false;
    bool exclusive_ = false;

    mutable std::mutex handleMutex_;   // guards link_ against Close from another thread
    std::shared_ptr<OpenLink> link_;   // a blocked read or write keeps its own reference
    std::string devicePath_;
    HidCollectionCaps collection_;
    HidCaps caps_;
    HidAttributes attributes_;
    HidReportData reports_[kHidReportTypeCount];
    uint16_t interfaceNumber_ = 0;
    uint16_t collectionNumber_ = 0;
    std::atomic<bool> readPending_{false};
    std::atomic<bool> writePending_{false};
};

} // namespace t47
