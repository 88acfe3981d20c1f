#pragma once
// The hardware report a user attaches to a bug report: the program and the system it runs on,
// every HID node with its identity, permissions, raw report descriptor and the collections we
// matched, the supported devices' firmware versions, and with the probe a fixed read-only
// exchange with each supported device and its packet trace. Nothing is ever written to a device:
// the probe runs behind a read-only gate. Serial numbers are left out unless asked for.

#include "transport/HidBackend.h"
#include "transport/HidrawSysfs.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace t47::report {

struct SystemFacts {
    std::string distribution;  ///< PRETTY_NAME of os-release
    std::string kernel;        ///< uname: system, release, version, machine
    std::string desktop;       ///< XDG_CURRENT_DESKTOP
    std::string sessionType;   ///< XDG_SESSION_TYPE (x11, wayland, tty)
    bool udevRuleInstalled = false;
};

struct CollectionFacts {
    int number = 0;  ///< 1-based, descriptor order; 0 when the node has a single collection
    std::string path;
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    uint16_t inputLength = 0;
    uint16_t outputLength = 0;
    uint16_t featureLength = 0;
    std::vector<uint8_t> inputReportIds;
    std::string matched;  ///< "keyboard command collection (row 0)"; empty when no row matches
};

struct NodeFacts {
    HidNodeInfo info;          ///< serial emptied unless asked for
    bool serialLeftOut = false;
    uint16_t busType = 0;      ///< from sysfs; 0 when unknown
    std::string hidDevice;     ///< sysfs path of the HID device; empty when unknown
    std::vector<std::string> soundCards;
    std::string permissions;   ///< "crw-rw---- root:plugdev"; empty when the node is no file
    std::string access;        ///< "read and write" or why it cannot be opened
    std::vector<uint8_t> descriptor;
    std::string descriptorProblem;  ///< why the descriptor did not parse; empty when it did
    std::vector<CollectionFacts> collections;
};

/// One supported device the probe asked.
struct ProbeResult {
    std::string device;  ///< "keyboard", …
    std::string path;    ///< its command collection
    std::vector<std::pair<std::string, std::string>> steps;  ///< step name, result ("ok: <hex>", "failed (-1)")
};

struct HardwareReport {
    std::string programVersion;
    SystemFacts system;
    std::vector<NodeFacts> nodes;
    std::vector<std::pair<std::string, uint16_t>> firmware;  ///< supported device, firmware version
    bool probed = false;
    std::vector<ProbeResult> probes;
    std::string trace;  ///< the probe's packet trace, text form
    size_t withheld = 0;  ///< output reports the gate kept from a device (always 0: the probe only reads)
};

struct ReportOptions {
    std::string programVersion;
    bool probe = false;
    bool withSerials = false;
    /// sysfs facts of hidraw nodes by node path (bus, sysfs path, sound cards); may be empty.
    std::function<std::vector<HidrawIdentity>()> hidrawIdentities;
    /// The machine's facts; replaced in tests.
    std::function<SystemFacts()> systemFacts;
    /// Time-out of one probe read, in ms.
    int probeTimeoutMs = 1000;
};

/// The machine's facts (os-release, uname, environment, udev rule folders).
SystemFacts ReadSystemFacts();

HardwareReport BuildHardwareReport(HidBackend& backend, const ReportOptions& options);

std::string ReportAsText(const HardwareReport& report);
std::string ReportAsJson(const HardwareReport& report);

/// Writes the report to `file` (JSON when it ends in ".json", else text) through a temporary
/// file renamed into place; to standard output when `file` is empty. False with `error` set when
/// the file could not be written.
bool WriteHardwareReport(const HardwareReport& report, const std::string& file, std::string& error);

} // namespace t47::report
