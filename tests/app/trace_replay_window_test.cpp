// Packet traces as fixtures: for each device kind a trace recorded from its emulator while the
// window made first contact lies in tests/app/traces/, and the window is run again against the
// trace alone. The device models must ask exactly what they asked then (every command packet
// finds its recorded twin) and come up as they did.
//
// The traces are made again with T47_RECORD_TRACES=1: each test then runs against the emulator
// behind a tracing backend and writes its trace into the source tree.

#include "MainWindowFixture.h"

#include "app/UpdateRowsOfDevices.h"
#include "devices/CBrevantoKeyboardDevice.h"
#include "transport/CommandPacket.h"
#include "transport/PacketTrace.h"
#include "transport/ReplayHidBackend.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace t47::test {
namespace {

struct Kind
{
    const char* name;
    int tabRow;
    int updateKind;
};

void PrintTo(const Kind& kind, std::ostream* os) { *os << kind.name; }

std::filesystem::path TraceFile(const Kind& kind)
{
    return std::filesystem::path(T47_SOURCE_DIR) / "tests/app/traces" / (std::string(kind.name) + ".trace");
}

bool Recording()
{
    const char* value = std::getenv("T47_RECORD_TRACES");
    return value != nullptr && *value != '\0' && *value != '0';
}

/// Live colours change with time: their frames are not expected to repeat byte for byte.
bool IsLiveColour(const std::vector<uint8_t>& report)
{
    if (report.empty() || report[0] != packet::kReportId)
        return true;  // the headset's host-lighting report
    return report.size() > packet::kCommandByte &&
           report[packet::kCommandByte] == static_cast<uint8_t>(Command::StreamLightData);
}

class TraceReplay : public MainWindowTest, public ::testing::WithParamInterface<Kind>
{
  protected:
    void BeforeWindow() override
    {
        const Kind& kind = GetParam();
        if (Recording()) {
            if (std::string(kind.name) == "keyboard")
                keyboard_ = sim::PlugKeyboard(backend);
            else if (std::string(kind.name) == "mouse")
                mouse_ = sim::PlugMouse(backend, sim::PlugWith::Receiver);
            else if (std::string(kind.name) == "pad")
                pad_ = sim::PlugMousePad(backend);
            else
                headset_ = sim::PlugHeadset(backend);
            std::filesystem::create_directories(TraceFile(kind).parent_path());
            tracing_ = std::make_unique<TracingBackend>(backend, FileTraceSink(TraceFile(kind).string()));
            return;
        }
        std::ifstream file(TraceFile(kind));
        ASSERT_TRUE(file) << TraceFile(kind);
        std::stringstream text;
        text << file.rdbuf();
        size_t skipped = 0;
        trace_ = ParsePacketTrace(text.str(), &skipped);
        ASSERT_EQ(skipped, 0u);
        replay_ = std::make_unique<ReplayHidBackend>(trace_);
    }

    HidBackend& WindowBackend() override
    {
        if (tracing_)
            return *tracing_;
        if (replay_)
            return *replay_;
        return backend;
    }

    std::shared_ptr<sim::SimKeyboard> keyboard_;
    std::shared_ptr<sim::SimMouse> mouse_;
    std::shared_ptr<sim::SimMousePad> pad_;
    std::shared_ptr<sim::SimHeadset> headset_;
    std::unique_ptr<TracingBackend> tracing_;
    PacketTraceData trace_;
    std::unique_ptr<ReplayHidBackend> replay_;
};

TEST_P(TraceReplay, TheDeviceModelsAskWhatTheyAskedAndComeUpAsTheyDid)
{
    const Kind& kind = GetParam();
    ASSERT_TRUE(Pump([&] {
        dispatcher.Advance(20); // a receiver's link query runs on the window's timers
        const DevicePageRecord* record = Record(kind.tabRow);
        return record != nullptr && record->device != nullptr && record->device->Channel().IsConnected();
    }));
    dispatcher.Advance(600);  // first contact
    dispatcher.Advance(2100); // state reads and, through a receiver, the link and the battery
    const DevicePageRecord* record = Record(kind.tabRow);
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->device->Channel().IsConnected());
    if (auto* keyboard = dynamic_cast<CBrevantoKeyboardDevice*>(record->device)) {
        EXPECT_TRUE(keyboard->DeviceTablesRead());
    }
    if (Recording())
        GTEST_SKIP() << "recorded " << TraceFile(kind);

    // Every command packet the models sent had its twin in the trace.
    ASSERT_NE(replay_, nullptr);
    for (const std::vector<uint8_t>& report : replay_->UnmatchedReports())
        EXPECT_TRUE(IsLiveColour(report)) << "not in the trace: " << HexBytes(report.data(), report.size());

    // The firmware version the trace's node carried reached the update list.
    uint32_t recorded = 0;
    for (const TraceNode& node : trace_.nodes)
        recorded = std::max<uint32_t>(recorded, node.info.versionNumber);
    uint32_t listed = 0;
    for (const UpdateCatalogueRow& row : UpdateRowsOfDevices(*window))
        if (row.kind == kind.updateKind && !row.IsApp() && row.version != 0)
            listed = row.version;
    EXPECT_NE(recorded, 0u);
    EXPECT_EQ(listed, recorded);
}

INSTANTIATE_TEST_SUITE_P(EachKind, TraceReplay,
                         ::testing::Values(Kind{"keyboard", 1, kUpdateKindKeyboard}, Kind{"mouse", 0, kUpdateKindMouse},
                                           Kind{"pad", 2, kUpdateKindMousePad}, Kind{"headset", 3, kUpdateKindHeadset}),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

} // namespace
} // namespace t47::test
