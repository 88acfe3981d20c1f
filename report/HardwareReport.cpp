/*
 * Gathers a hardware report and renders it as text or JSON. BuildHardwareReport takes the system
 * facts and enumerates HID nodes through the backend. It turns each node into NodeFacts: sysfs
 * identity, permissions, open access, the parsed report descriptor, and collections matched
 * against the supported table. It then lists the firmware of matched command collections and, with
 * the probe option, runs ProbeDevice on each such collection behind a ReadOnlyGate over a
 * TracingBackend. ReportAsText and ReportAsJson only read the finished report, and
 * WriteHardwareReport picks between them by file name.
 */
#include "report/HardwareReport.h"

#include "report/DeviceProbe.h"
#include "profiles/AtomicFile.h"
#include "transport/DeviceAccess.h"
#include "transport/DeviceEntry.h"
#include "transport/HidReportDescriptor.h"
#include "transport/PacketTrace.h"
#include "transport/ReadOnlyGate.h"

#include <json/json.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>

namespace t47::report {
namespace {

// Masks to 16 bits so the text is always four hex digits; 0x46d becomes "046d".
std::string Hex4(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04x", value & 0xFFFF);
    return text;
}

// The same for one byte: 7 becomes "07".
std::string Hex2(unsigned value)
{
    char text[4];
    std::snprintf(text, sizeof text, "%02x", value & 0xFF);
    return text;
}

// An unset variable reads as an empty string, which the text report shows as "(not set)".
std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string OsReleaseName()
{
    // /etc/os-release is tried before /usr/lib/os-release, and the first PRETTY_NAME line found
    // wins. A file that cannot be opened simply yields no lines.
    for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("PRETTY_NAME=", 0) != 0)
                continue;
            // 12 is the length of "PRETTY_NAME=". When the value starts with a quote, its first
            // and last characters are dropped, so PRETTY_NAME="Example Linux" gives Example Linux.
            std::string value = line.substr(12);
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\''))
                value = value.substr(1, value.size() - 2);
            return value;
        }
    }
    // Returns "unknown" when neither file has the key.
    return "unknown";
}

/// "crw-rw---- root:plugdev"; empty when the node is not a file here (a simulated one).
std::string Permissions(const std::string& path)
{
    struct stat info {};
    // A failed stat gives the empty string, which the text report shows as "(not a file here)".
    if (::stat(path.c_str(), &info) != 0)
        return {};
    std::string mode = S_ISCHR(info.st_mode) ? "c" : (S_ISDIR(info.st_mode) ? "d" : "-");
    const char* letters = "rwxrwxrwx";
    // Bit 0 tests 0400 (owner read) and bit 8 tests 0001 (others execute), so mode 0660 gives
    // rw-rw----.
    for (int bit = 0; bit < 9; ++bit)
        mode += (info.st_mode & (0400 >> bit)) ? letters[bit] : '-';
    // A uid or gid with no name entry is printed as its number.
    const passwd* user = ::getpwuid(info.st_uid);
    const group* group = ::getgrgid(info.st_gid);
    return mode + " " + (user ? user->pw_name : std::to_string(info.st_uid)) + ":" +
           (group ? group->gr_name : std::to_string(info.st_gid));
}

std::string AccessText(int error)
{
    // An error of 0 from OpenError means the node opened.
    if (error == 0)
        return "read and write";
    std::string text = "cannot open: ";
    text += std::strerror(error);
    // Only permission errors carry the udev rule hint.
    if (error == EACCES || error == EPERM)
        text += " (the udev rule gives the user at the seat access)";
    return text;
}

/// The supported row a collection is, by the fields discovery compares.
std::string MatchedRow(const HidNodeInfo& node, int collectionNumber, const HidCollectionCaps& caps)
{
    // All six fields, including collection number and usage, must equal the row's. The first
    // matching row index is reported, and no match gives an empty string.
    for (size_t row = 0; row < kSupportedDevices.size(); ++row) {
        const SupportedRow& entry = kSupportedDevices[row];
        if (entry.vendorId == node.vendorId && entry.productId == node.productId &&
            entry.interfaceNumber == node.interfaceNumber && entry.collectionNumber == collectionNumber &&
            entry.usagePage == caps.usagePage && entry.usage == caps.usage)
            return SupportedKindName(entry.vendorId, entry.productId) +
                   (entry.linkType == kLinkCommand ? " command" : " notification") + " collection (row " +
                   std::to_string(row) + ")";
    }
    return {};
}

NodeFacts FactsOf(HidBackend& backend, const HidNodeInfo& info, const std::vector<HidrawIdentity>& identities,
                  bool withSerials)
{
    NodeFacts facts;
    facts.info = info;
    // serialLeftOut is set only when there was a serial to drop, so an empty serial is reported as
    // empty, not as left out.
    if (!withSerials && !facts.info.serialNumber.empty()) {
        facts.info.serialNumber.clear();
        facts.serialLeftOut = true;
    }
    const std::string name = HidrawNodeName(info.nodePath);
    // Identities are matched by hidraw node name. There is no break, so a later match overwrites
    // an earlier one.
    for (const HidrawIdentity& identity : identities) {
        if (identity.nodeName != name)
            continue;
        facts.busType = identity.busType;
        facts.hidDevice = identity.hidDevicePath;
        facts.soundCards = identity.soundCards;
    }
    facts.permissions = Permissions(info.nodePath);
    facts.access = AccessText(backend.OpenError(info.nodePath));
    facts.descriptor = backend.NodeReportDescriptor(info.nodePath);
    const HidDescriptorParse parse = ParseHidReportDescriptor(facts.descriptor);
    // A failed parse leaves the node with no collections. An empty descriptor is reported as
    // "unreadable" rather than with the parser's error.
    if (!parse.ok) {
        facts.descriptorProblem = facts.descriptor.empty() ? "unreadable" : parse.error;
        return facts;
    }
    const bool several = parse.collections.size() > 1;
    for (size_t i = 0; i < parse.collections.size(); ++i) {
        const HidCollectionCaps& caps = parse.collections[i];
        CollectionFacts collection;
        // A node with one collection numbers it 0, and a node with several numbers them 1, 2 and
        // so on. MatchedRow and MakeCollectionPath both take this number, so it must agree with
        // the supported table's numbering.
        collection.number = several ? static_cast<int>(i + 1) : 0;
        collection.path = MakeCollectionPath(info, collection.number);
        collection.usagePage = caps.usagePage;
        collection.usage = caps.usage;
        collection.inputLength = caps.ReportByteLength(HidReportType::Input);
        collection.outputLength = caps.ReportByteLength(HidReportType::Output);
        collection.featureLength = caps.ReportByteLength(HidReportType::Feature);
        collection.inputReportIds = caps.ReportIds(HidReportType::Input);
        collection.matched = MatchedRow(info, collection.number, caps);
        facts.collections.push_back(std::move(collection));
    }
    return facts;
}

// {0x01, 0x02} becomes "01,02"; no ids give an empty string.
std::string JoinIds(const std::vector<uint8_t>& ids)
{
    std::string text;
    for (uint8_t id : ids)
        text += (text.empty() ? "" : ",") + Hex2(id);
    return text;
}

std::string BusName(uint16_t bus)
{
    switch (bus) {
    case 0:
        return "unknown";
    case kBusUsb:
        return "USB";
    case kBusBluetooth:
        return "Bluetooth";
    case 0x18:
        return "I2C";
    default:
        // Unlisted buses show their code, so 0x19 prints as "bus 0019".
        return "bus " + Hex4(bus);
    }
}

} // namespace

SystemFacts ReadSystemFacts()
{
    SystemFacts facts;
    facts.distribution = OsReleaseName();
    utsname names {};
    // When uname fails, the kernel field stays empty.
    if (::uname(&names) == 0)
        facts.kernel = std::string(names.sysname) + " " + names.release + " " + names.version + " " + names.machine;
    facts.desktop = Environment("XDG_CURRENT_DESKTOP");
    facts.sessionType = Environment("XDG_SESSION_TYPE");
    facts.udevRuleInstalled = UdevRuleInstalled();
    return facts;
}

HardwareReport BuildHardwareReport(HidBackend& backend, const ReportOptions& options)
{
    HardwareReport report;
    report.programVersion = options.programVersion;
    // Both providers are optional. Without systemFacts the real machine is read, and without
    // hidrawIdentities every node has bus 0, no sysfs path and no sound cards.
    report.system = options.systemFacts ? options.systemFacts() : ReadSystemFacts();
    const std::vector<HidrawIdentity> identities =
        options.hidrawIdentities ? options.hidrawIdentities() : std::vector<HidrawIdentity>();

    std::vector<HidNodeInfo> nodes;
    backend.EnumerateNodes(nodes);
    for (const HidNodeInfo& node : nodes) {
        report.nodes.push_back(FactsOf(backend, node, identities, options.withSerials));
        // Each matched command collection on the node adds one firmware entry with the node's
        // version.
        for (const CollectionFacts& collection : report.nodes.back().collections)
            if (collection.matched.find("command") != std::string::npos)
                report.firmware.emplace_back(SupportedKindName(node.vendorId, node.productId),
                                             node.versionNumber);
    }

    if (options.probe) {
        report.probed = true;
        // The trace sits between the gate and the devices: it shows what reached them.
        std::string trace;
        // The trace callback appends to a local string that must outlive the tracing backend; it
        // is moved into the report only after all probes have run.
        TracingBackend tracing(backend, [&trace](const std::string& line) { trace += line; });
        // The probe talks to the gate, the gate to the tracing backend, and that to the real
        // backend, so the trace lists only what the gate let through.
        ReadOnlyGate gate(tracing, true);
        // Probes run in node order over the same collections that produced firmware entries, using
        // the collection path built in FactsOf.
        for (const NodeFacts& node : report.nodes)
            for (const CollectionFacts& collection : node.collections)
                if (collection.matched.find("command") != std::string::npos)
                    report.probes.push_back(ProbeDevice(gate, collection.path, options.probeTimeoutMs));
        // withheld counts the output reports the gate held back across all probes.
        report.withheld = gate.Withheld();
        report.trace = std::move(trace);
    }
    return report;
}

std::string ReportAsText(const HardwareReport& report)
{
    std::string text = "t47 hardware report\n\n";
    text += "program version: " + report.programVersion + "\n";
    text += "distribution:    " + report.system.distribution + "\n";
    text += "kernel:          " + report.system.kernel + "\n";
    text += "desktop:         " + (report.system.desktop.empty() ? "(not set)" : report.system.desktop) + "\n";
    text += "session type:    " + (report.system.sessionType.empty() ? "(not set)" : report.system.sessionType) + "\n";
    text += std::string("udev rule:       ") + (report.system.udevRuleInstalled ? "installed" : "not installed") +
            " (" + kUdevRuleFileName + ")\n";

    text += "\nsupported devices found:\n";
    if (report.firmware.empty())
        text += "  (none)\n";
    for (const auto& [device, version] : report.firmware)
        text += "  " + device + ": firmware " + Hex4(version) + "\n";

    text += "\nHID nodes (" + std::to_string(report.nodes.size()) + "):\n";
    for (const NodeFacts& node : report.nodes) {
        const HidNodeInfo& info = node.info;
        text += "\n" + info.nodePath + "\n";
        // A negative interface number is printed as unknown.
        text += "  vendor:product " + Hex4(info.vendorId) + ":" + Hex4(info.productId) + ", firmware " +
                Hex4(info.versionNumber) + ", interface " +
                (info.interfaceNumber < 0 ? std::string("unknown") : std::to_string(info.interfaceNumber)) +
                ", bus " + BusName(node.busType) + "\n";
        if (!info.manufacturer.empty() || !info.productName.empty())
            text += "  names: " + info.manufacturer + (info.manufacturer.empty() ? "" : " / ") + info.productName + "\n";
        // A left-out serial is named as such so a reader can tell it apart from a node that has no
        // serial.
        if (node.serialLeftOut)
            text += "  serial: (left out; --with-serials keeps it)\n";
        else if (!info.serialNumber.empty())
            text += "  serial: " + info.serialNumber + "\n";
        if (!node.hidDevice.empty())
            text += "  sysfs: " + node.hidDevice + "\n";
        for (const std::string& card : node.soundCards)
            text += "  sound card: " + card + "\n";
        text += "  permissions: " + (node.permissions.empty() ? std::string("(not a file here)") : node.permissions) + "\n";
        text += "  access: " + node.access + "\n";
        text += "  report descriptor (" + std::to_string(node.descriptor.size()) +
                " bytes): " + HexBytes(node.descriptor.data(), node.descriptor.size()) + "\n";
        if (!node.descriptorProblem.empty())
            text += "  descriptor problem: " + node.descriptorProblem + "\n";
        for (const CollectionFacts& collection : node.collections) {
            text += "  collection " + std::to_string(collection.number) + ": usage " + Hex4(collection.usagePage) +
                    ":" + Hex4(collection.usage) + ", report bytes in/out/feature " +
                    std::to_string(collection.inputLength) + "/" + std::to_string(collection.outputLength) + "/" +
                    std::to_string(collection.featureLength) + ", input ids " + JoinIds(collection.inputReportIds);
            text += collection.matched.empty() ? "\n" : "\n    matched: " + collection.matched + "\n";
        }
    }

    if (report.probed) {
        // The probe section and trace appear only when the probe ran; an empty list then means no
        // command collection matched.
        text += "\nprobe (reads only; output reports kept from a device: " + std::to_string(report.withheld) + "):\n";
        if (report.probes.empty())
            text += "  (no supported device to ask)\n";
        for (const ProbeResult& probe : report.probes) {
            text += "  " + probe.device + " at " + probe.path + "\n";
            for (const auto& [step, result] : probe.steps)
                text += "    " + step + ": " + result + "\n";
        }
        text += "\npacket trace:\n" + report.trace;
    }
    return text;
}

std::string ReportAsJson(const HardwareReport& report)
{
    Json::Value root(Json::objectValue);
    root["program_version"] = report.programVersion;
    Json::Value& system = root["system"];
    system["distribution"] = report.system.distribution;
    system["kernel"] = report.system.kernel;
    system["desktop"] = report.system.desktop;
    system["session_type"] = report.system.sessionType;
    system["udev_rule_installed"] = report.system.udevRuleInstalled;

    Json::Value& firmware = root["supported_devices"];
    firmware = Json::Value(Json::arrayValue);
    for (const auto& [device, version] : report.firmware) {
        Json::Value entry;
        entry["device"] = device;
        entry["firmware"] = Hex4(version);
        firmware.append(entry);
    }

    Json::Value& nodes = root["hid_nodes"];
    nodes = Json::Value(Json::arrayValue);
    for (const NodeFacts& node : report.nodes) {
        Json::Value entry;
        entry["path"] = node.info.nodePath;
        entry["vendor_id"] = Hex4(node.info.vendorId);
        entry["product_id"] = Hex4(node.info.productId);
        entry["firmware"] = Hex4(node.info.versionNumber);
        // Unlike the text form, JSON keeps the raw interface number, which is negative when
        // unknown.
        entry["interface"] = node.info.interfaceNumber;
        entry["bus"] = BusName(node.busType);
        entry["manufacturer"] = node.info.manufacturer;
        entry["product"] = node.info.productName;
        // A left-out serial becomes JSON null, distinct from the empty string of a node without
        // one.
        if (node.serialLeftOut)
            entry["serial"] = Json::Value(Json::nullValue);
        else
            entry["serial"] = node.info.serialNumber;
        entry["sysfs"] = node.hidDevice;
        Json::Value cards(Json::arrayValue);
        for (const std::string& card : node.soundCards)
            cards.append(card);
        entry["sound_cards"] = cards;
        entry["permissions"] = node.permissions;
        entry["access"] = node.access;
        entry["report_descriptor"] = HexBytes(node.descriptor.data(), node.descriptor.size());
        // descriptor_problem is present only when the descriptor did not parse.
        if (!node.descriptorProblem.empty())
            entry["descriptor_problem"] = node.descriptorProblem;
        Json::Value collections(Json::arrayValue);
        for (const CollectionFacts& collection : node.collections) {
            Json::Value item;
            item["number"] = collection.number;
            item["path"] = collection.path;
            item["usage_page"] = Hex4(collection.usagePage);
            item["usage"] = Hex4(collection.usage);
            item["input_bytes"] = collection.inputLength;
            item["output_bytes"] = collection.outputLength;
            item["feature_bytes"] = collection.featureLength;
            item["input_report_ids"] = JoinIds(collection.inputReportIds);
            item["matched"] = collection.matched;
            collections.append(item);
        }
        entry["collections"] = collections;
        nodes.append(entry);
    }

    if (report.probed) {
        Json::Value& probe = root["probe"];
        // Cast to Json::UInt64 so JsonCpp gets an integer type it has a constructor for.
        probe["withheld_output_reports"] = static_cast<Json::UInt64>(report.withheld);
        Json::Value devices(Json::arrayValue);
        for (const ProbeResult& result : report.probes) {
            Json::Value device;
            device["device"] = result.device;
            device["path"] = result.path;
            Json::Value steps(Json::arrayValue);
            for (const auto& [step, outcome] : result.steps) {
                Json::Value item;
                item["step"] = step;
                item["result"] = outcome;
                steps.append(item);
            }
            device["steps"] = steps;
            devices.append(device);
        }
        probe["devices"] = devices;
        probe["trace"] = report.trace;
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "  ";
    // A trailing newline ends the document, as each line of the text form does.
    return Json::writeString(writer, root) + "\n";
}

bool WriteHardwareReport(const HardwareReport& report, const std::string& file, std::string& error)
{
    // Only a lower-case ".json" suffix selects JSON; "report.JSON" or an empty name gives text.
    const bool json = file.size() >= 5 && file.compare(file.size() - 5, 5, ".json") == 0;
    const std::string text = json ? ReportAsJson(report) : ReportAsText(report);
    if (file.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        // Output to standard output reports success by whether the flush succeeded.
        return std::fflush(stdout) == 0;
    }
    // On failure, error names the file; on success, error is left untouched.
    if (!WriteFileAtomically(file, text)) {
        error = "could not write " + file;
        return false;
    }
    return true;
}

} // namespace t47::report
