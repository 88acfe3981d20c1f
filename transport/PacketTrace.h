#pragma once
// Packet traces: every report that crosses any link, with a time stamp, the direction, the
// report ID and the bytes, one line each. `TracingBackend` sits in front of a backend and writes
// the lines (T47_TRACE=FILE names the program's file); `ReplayHidBackend` serves a trace back as
// devices, so a trace from a real device becomes a test fixture.
//
// The text form, one event a line (hex without spaces; times in ms since the trace began):
//   # t47 packet trace 1
//   node <node> vid=320f pid=5066 ver=0105 mi=01 desc=<descriptor>     a node the trace met
//   <ms> open <handle> <node>                                          handle numbers are the trace's own
//   <ms> out <handle> id=04 <bytes>                                    an output report (interrupt OUT)
//   <ms> set <handle> id=ff <bytes>                                    an output report over the control pipe
//   <ms> in <handle> id=04 <bytes>                                     an input report read
//   <ms> close <handle>

#include "transport/HidBackendDecorator.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace t47 {

enum class TraceDirection { Out, SetReport, In };

struct TraceEvent {
    double ms = 0;
    TraceDirection direction = TraceDirection::Out;
    int handle = 0;
    std::vector<uint8_t> bytes;  ///< report ID first
};

struct TraceNode {
    HidNodeInfo info;
    std::vector<uint8_t> descriptor;
};

/// A parsed trace: its nodes, which node each handle was opened on, and the events in order.
struct PacketTraceData {
    std::vector<TraceNode> nodes;
    std::map<int, std::string> handleNodes;
    std::vector<TraceEvent> events;
};

/// Reads the text form; lines it does not understand are skipped and counted in `skipped`.
PacketTraceData ParsePacketTrace(const std::string& text, size_t* skipped = nullptr);

/// Lowercase hex without separators; and back (false on an odd length or a non-hex digit).
std::string HexBytes(const uint8_t* bytes, size_t length);
bool ParseHexBytes(const std::string& text, std::vector<uint8_t>& bytes);

/// Where trace lines go. Called from any thread, one whole line at a time (with its '\n').
using TraceSink = std::function<void(const std::string& line)>;

/// A sink that appends to a file (created or emptied first); nothing when it cannot be opened.
TraceSink FileTraceSink(const std::string& path);

class TracingBackend final : public HidBackendDecorator {
public:
    TracingBackend(HidBackend& inner, TraceSink sink);

    std::unique_ptr<HidNodeHandle> OpenNode(const std::string& nodePath, bool wantRead, bool wantWrite,
                                            bool exclusive) override;

    /// Shared with the handles.
    struct State {
        TraceSink sink;
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        std::mutex mutex;
        int nextHandle = 1;
        std::vector<std::string> nodesWritten;
        void Line(const std::string& line);
        std::string Stamp() const;
    };

private:
    std::shared_ptr<State> state_;
};

} // namespace t47
