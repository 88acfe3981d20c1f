#pragma once
// The platform below HidDevice: HID interface nodes (one per USB HID interface, e.g. one hidraw
// node) that can be listed, opened, read and written. Two implementations: hidraw through hidapi
// for real devices, and the simulator for tests and the demo mode.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace t47 {

/// Identity of one HID interface node.
struct HidNodeInfo {
    std::string nodePath;       ///< backend's own address of the node, e.g. "/dev/hidraw3"; never contains '#'
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t versionNumber = 0;
    int interfaceNumber = -1;   ///< USB interface number, -1 when unknown
    std::string serialNumber;   ///< empty when the device has none or it is unknown
    std::string manufacturer;
    std::string productName;
};

/// One open node. Reports are exchanged with the report-ID byte first (0 when the device uses
/// no report IDs), the same on every backend.
class HidNodeHandle {
public:
    virtual ~HidNodeHandle() = default;

    /// Identity of the opened node (vendor, product, version: what HidD_GetAttributes gives).
    virtual HidNodeInfo Info() = 0;

    /// The interface's whole report descriptor (all top-level collections).
    virtual std::vector<uint8_t> ReportDescriptor() = 0;

    /// Waits up to timeoutMs (< 0: forever) for one input report and copies at most `length`
    /// bytes of it. Returns the bytes copied, 0 on time-out, -1 on error, unplug or abort.
    virtual int Read(uint8_t* buffer, size_t length, int timeoutMs) = 0;

    /// Sends one output report (interrupt OUT, or SET_REPORT when the interface has none).
    /// Returns the bytes written, 0 on time-out, -1 on error, unplug or abort.
    virtual int Write(const uint8_t* buffer, size_t length, int timeoutMs) = 0;

    /// Sends one output report over the control pipe (SET_REPORT). Returns success.
    virtual bool SetOutputReport(const uint8_t* buffer, size_t length) = 0;

    /// Thread-safe: wakes a Read or Write blocked on this handle (it returns -1) and makes
    /// every later call fail at once. Used to stop worker threads without killing them.
    virtual void Abort() = 0;
};

class HidBackend {
public:
    virtual ~HidBackend() = default;

    /// Every HID interface node present now, in a stable order. False when listing failed.
    virtual bool EnumerateNodes(std::vector<HidNodeInfo>& nodes) = 0;

    /// Opens a node; nullptr when it is gone or access is refused.
    virtual std::unique_ptr<HidNodeHandle> OpenNode(const std::string& nodePath, bool wantRead, bool wantWrite,
                                                    bool exclusive) = 0;

    /// Why the node cannot be opened for reading and writing: 0 when it can, else an errno value
    /// (EACCES: the user lacks the permission; ENOENT: it is gone). Opens and closes it at once.
    virtual int OpenError(const std::string& nodePath)
    {
        return OpenNode(nodePath, true, true, false) ? 0 : EIO;
    }

    /// True while the node exists (opening it may still be refused).
    virtual bool NodePresent(const std::string& nodePath) = 0;

    /// What the node at this path is now, in a form that a replug changes even when the new
    /// device gets the same path (hidraw numbers are reused): empty when nothing is there.
    /// Backends that cannot tell plug-ins apart answer the path while it is present.
    virtual std::string NodeIdentity(const std::string& nodePath)
    {
        return NodePresent(nodePath) ? nodePath : std::string();
    }

    /// The report descriptor of a node without keeping it open (empty when unreadable).
    virtual std::vector<uint8_t> NodeReportDescriptor(const std::string& nodePath) = 0;
};

/// Builds the identity path of one top-level collection of a node:
/// "<node>#vid_320f&pid_5066&mi_01&col04". The collection number (1-based, descriptor order)
/// is left out when the interface has a single top-level collection (pass 0), and the interface
/// number when it is unknown.
std::string MakeCollectionPath(const HidNodeInfo& node, int collectionNumber);

/// The node part of a collection path (everything before the first '#').
std::string NodePathOf(const std::string& collectionPath);

/// Lists the collection paths of every node of `backend`, one per top-level collection, in node
/// order then descriptor order. False when the backend could not list its nodes.
bool EnumerateCollectionPaths(HidBackend& backend, std::vector<std::string>& paths);

} // namespace t47
