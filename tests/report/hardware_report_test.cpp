// The hardware report: every node with its identity, permissions, descriptor and matched
// collections; serial numbers only when asked; and the probe, whose trace shows that nothing but
// reads reached any device.

#include "../transport/SyntheticSysfs.h"

#include "report/HardwareReport.h"
#include "sim/SimDemoDevices.h"
#include "sim/SimPeripheralDescriptors.h"
#include "transport/HidapiBackend.h"
#include "transport/PacketTrace.h"
#include "transport/ReadOnlyGate.h"

#include <json/json.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace t47::test {
namespace {

report::SystemFacts FixedFacts()
{
    // Fixed facts keep the report from reading the running machine; the distribution string is
    // checked back in the JSON.
    return {"Debian GNU/Linux 12 (bookworm)", "Linux 6.1.0 #1 SMP x86_64", "GNOME", "wayland", false};
}

report::ReportOptions Options(bool probe, bool serials)
{
    report::ReportOptions options;
    options.programVersion = "0.1.0";
    options.probe = probe;
    options.withSerials = serials;
    // The function itself is stored, not its result, so the report calls it when it is built.
    options.systemFacts = FixedFacts;
    options.probeTimeoutMs = 300;
    return options;
}

Json::Value ParseJson(const std::string& text)
{
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(text);
    // A parse failure is recorded with the parser's message, and the partial root is still
    // returned so later checks fail on their own.
    EXPECT_TRUE(Json::parseFromStream(builder, in, &root, &errors)) << errors;
    return root;
}

TEST(HardwareReport, TheProbeSendsNothingButReads)
{
    sim::SimHidBackend backend;
    const sim::DemoDevices devices = sim::PlugDemoDevices(backend);
    // The firmware memory is copied before the probe so the settings and key table can be compared
    // after it.
    const sim::FirmwareMemory keyboardBefore = devices.keyboard->Firmware()->Memory();

    const report::HardwareReport report = report::BuildHardwareReport(backend, Options(true, false));
    ASSERT_TRUE(report.probed);
    // `withheld` counts output reports held back instead of sent, so zero means the probe asked
    // for nothing that was stopped.
    EXPECT_EQ(report.withheld, 0u) << "the probe asked for something that is not a read";

    // One probe per supported device, each of which answered its device information.
    std::set<std::string> probed;
    for (const report::ProbeResult& probe : report.probes) {
        probed.insert(probe.device);
        bool info = false;
        for (const auto& [step, result] : probe.steps)
            if (step == "device information")
                info = result.rfind("ok ", 0) == 0;
        EXPECT_TRUE(info) << probe.device;
    }
    EXPECT_EQ(probed, (std::set<std::string>{"keyboard", "mouse receiver", "mouse pad", "headset"}));

    // Every packet that left for a device is a reading command packet.
    size_t skipped = 0;
    // The report's own trace text is parsed back; `skipped` counts lines the parser could not
    // read, and there must be none.
    const PacketTraceData trace = ParsePacketTrace(report.trace, &skipped);
    EXPECT_EQ(skipped, 0u);
    size_t outgoing = 0;
    for (const TraceEvent& event : trace.events) {
        if (event.direction == TraceDirection::In)
            continue;
        ++outgoing;
        EXPECT_TRUE(IsReadingReport(event.bytes.data(), event.bytes.size())) << HexBytes(event.bytes.data(), event.bytes.size());
    }
    // More than 20 outgoing packets are required so the per-packet check above cannot pass
    // vacuously.
    EXPECT_GT(outgoing, 20u);
    const sim::FirmwareMemory keyboardAfter = devices.keyboard->Firmware()->Memory();
    EXPECT_EQ(keyboardAfter.settings, keyboardBefore.settings);
    EXPECT_EQ(keyboardAfter.keyTable, keyboardBefore.keyTable);

    // The text and the JSON form say the same.
    const std::string text = report::ReportAsText(report);
    EXPECT_NE(text.find("packet trace:"), std::string::npos);
    EXPECT_NE(text.find("matched: keyboard command collection (row 0)"), std::string::npos) << text;
    const Json::Value json = ParseJson(report::ReportAsJson(report));
    // The JSON's counts must match the in-memory report, showing both forms come from the same
    // data.
    EXPECT_EQ(json["hid_nodes"].size(), report.nodes.size());
    EXPECT_EQ(json["probe"]["devices"].size(), report.probes.size());
    EXPECT_EQ(json["probe"]["withheld_output_reports"].asUInt64(), 0u);
    EXPECT_EQ(json["system"]["distribution"].asString(), "Debian GNU/Linux 12 (bookworm)");
}

TEST(HardwareReport, WithoutTheProbeNoDeviceIsOpenedForAnExchange)
{
    sim::SimHidBackend backend;
    const sim::DemoDevices devices = sim::PlugDemoDevices(backend);
    // The request log is cleared after plugging, so any exchange the report starts would show up
    // in Requests().
    devices.keyboard->Firmware()->ClearRequests();
    const report::HardwareReport report = report::BuildHardwareReport(backend, Options(false, false));
    EXPECT_FALSE(report.probed);
    EXPECT_TRUE(devices.keyboard->Firmware()->Requests().empty());
    EXPECT_EQ(report::ReportAsText(report).find("packet trace:"), std::string::npos);
    EXPECT_FALSE(ParseJson(report::ReportAsJson(report)).isMember("probe"));
}

TEST(HardwareReport, NodesOfTheMachineWithSerialsOnlyWhenAsked)
{
    // A synthetic sysfs and dev tree. The keyboard has two HID interfaces; the headset has a sound
    // card on interface 0 and a descriptor on interface 3; the Bluetooth node's descriptor is only
    // three bytes. The test expects four nodes in all.
    SyntheticSysfs tree("report");
    tree.Plug({"1-2", 0x320F, 0x5066, 0x0105, "Maker", "T-47 Keyboard", "KB-SERIAL-0001",
               {{0, sim::BootKeyboardDescriptor(), {}}, {1, sim::ConfigInterfaceDescriptor(), {}}}});
    tree.Plug({"1-4", 0x0C76, 0x1630, 0x0120, "Maker", "HS6533 Headset", "HS-SERIAL-9",
               {{0, {}, {"card2"}}, {3, sim::HeadsetInterfaceDescriptor(), {}}}});
    const std::string broken = tree.PlugBluetooth(0x046D, 0xB023, "BT Mouse", "aa:bb:cc:dd:ee:ff", {0x05, 0x01, 0x09});
    HidapiBackend backend({tree.Sys().string(), tree.Dev().string()});
    auto options = Options(false, false);
    // Identities come from the same backend, so they describe the synthetic tree and not the host.
    options.hidrawIdentities = [&backend] { return backend.Identities(); };

    const report::HardwareReport report = report::BuildHardwareReport(backend, options);
    // The nodes must come back in plug order, so the Bluetooth node is index 3.
    ASSERT_EQ(report.nodes.size(), 4u);
    const std::string text = report::ReportAsText(report);
    // By default, serials and the Bluetooth address are left out of the text and given as null in
    // the JSON.
    EXPECT_EQ(text.find("KB-SERIAL-0001"), std::string::npos) << "serial left in without --with-serials";
    EXPECT_EQ(text.find("aa:bb:cc:dd:ee:ff"), std::string::npos);
    EXPECT_NE(text.find("serial: (left out"), std::string::npos);
    EXPECT_NE(text.find("keyboard: firmware 0105"), std::string::npos) << text;
    EXPECT_NE(text.find("headset: firmware 0120"), std::string::npos);
    EXPECT_NE(text.find("sound card: card2"), std::string::npos);
    EXPECT_NE(text.find("matched: keyboard notification collection (row 1)"), std::string::npos);
    EXPECT_NE(text.find("matched: headset command collection (row 10)"), std::string::npos);
    EXPECT_NE(text.find("access: read and write"), std::string::npos);
    EXPECT_NE(text.find("permissions: -rw-"), std::string::npos);
    // A descriptor cut short is reported, not parsed past its end.
    EXPECT_NE(text.find("descriptor problem:"), std::string::npos);
    EXPECT_EQ(report.nodes[3].info.nodePath, broken);
    EXPECT_EQ(report.nodes[3].descriptor.size(), 3u);
    const Json::Value json = ParseJson(report::ReportAsJson(report));
    EXPECT_TRUE(json["hid_nodes"][0]["serial"].isNull());

    // The same backend and tree are rebuilt with serials on, so only the option differs.
    options.withSerials = true;
    const std::string withSerials = report::ReportAsText(report::BuildHardwareReport(backend, options));
    EXPECT_NE(withSerials.find("serial: KB-SERIAL-0001"), std::string::npos);
    EXPECT_NE(withSerials.find("serial: aa:bb:cc:dd:ee:ff"), std::string::npos);
}

TEST(HardwareReport, TheFileFormFollowsItsName)
{
    sim::SimHidBackend backend;
    const report::HardwareReport report = report::BuildHardwareReport(backend, Options(false, false));
    SyntheticSysfs folder("report-file");
    const std::string base = folder.Dev().string();
    std::string error;
    // The extension picks the form: ".json" gives JSON and ".txt" gives text whose first line is
    // the title.
    ASSERT_TRUE(report::WriteHardwareReport(report, base + "/report.json", error)) << error;
    ASSERT_TRUE(report::WriteHardwareReport(report, base + "/report.txt", error)) << error;
    std::ifstream json(base + "/report.json");
    std::stringstream jsonText;
    jsonText << json.rdbuf();
    EXPECT_EQ(ParseJson(jsonText.str())["program_version"].asString(), "0.1.0");
    std::ifstream text(base + "/report.txt");
    std::string first;
    std::getline(text, first);
    EXPECT_EQ(first, "t47 hardware report");
    // A path through a missing folder returns false and leaves a "could not write" message in
    // `error`.
    EXPECT_FALSE(report::WriteHardwareReport(report, base + "/no/such/folder/report.txt", error));
    EXPECT_NE(error.find("could not write"), std::string::npos);
}

} // namespace
} // namespace t47::test
