/*
 * Writes and reads the packet-trace text. TracingBackend wraps each handle the inner backend opens
 * in a TracingHandle, which logs every report that passes through it, and ParsePacketTrace turns
 * the same lines back into nodes, handle-to-node links and events. The backend and all its handles
 * share one State through a shared_ptr, so a handle can still log its close after the backend is
 * gone. State::Line sends lines to the sink one at a time under the mutex, and every time stamp
 * counts milliseconds from when the State was made. A node's identity and descriptor line is
 * written only once per path, before the first open line that names that path.
 */
#include "transport/PacketTrace.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace t47 {
namespace {

// Maps a direction to the word that the text form and ParsePacketTrace use for it; "?" comes back
// only for a value outside the enum.
const char* DirectionWord(TraceDirection direction)
{
    switch (direction) {
    case TraceDirection::Out:
        return "out";
    case TraceDirection::SetReport:
        return "set";
    case TraceDirection::In:
        return "in";
    }
    return "?";
}

// Zero-padded lowercase hex of the low 16 bits: Hex16(0x320F, 4) gives "320f" and Hex16(4, 2)
// gives "04". The value is masked, so at most four digits plus the terminator go into the buffer.
std::string Hex16(unsigned value, int width)
{
    char text[8];
    std::snprintf(text, sizeof text, "%0*x", width, value & 0xFFFF);
    return text;
}

// Forwards every call to the wrapped handle and logs what went through, tagged with the handle
// number this trace gave it.
class TracingHandle final : public HidNodeHandleDecorator {
public:
    TracingHandle(std::unique_ptr<HidNodeHandle> inner, std::shared_ptr<TracingBackend::State> state, int number)
        : HidNodeHandleDecorator(std::move(inner)), state_(std::move(state)), number_(number)
    {
    }
    // The close line is written when the wrapper is destroyed, so it comes after every read or
    // write logged for this handle.
    ~TracingHandle() override { state_->Line(state_->Stamp() + " close " + std::to_string(number_) + "\n"); }
    TracingHandle(const TracingHandle&) = delete;
    TracingHandle& operator=(const TracingHandle&) = delete;

    int Read(uint8_t* buffer, size_t length, int timeoutMs) override
    {
        // Only a read that returned data is logged; a timeout (0) or an error (negative) leaves no
        // line.
        const int got = Inner().Read(buffer, length, timeoutMs);
        if (got > 0)
            Record(TraceDirection::In, buffer, static_cast<size_t>(got), true);
        return got;
    }

    int Write(const uint8_t* buffer, size_t length, int timeoutMs) override
    {
        const int written = Inner().Write(buffer, length, timeoutMs);
        // Writes are logged even when they fail, with "failed" added when the count written
        // differs from the length asked for.
        Record(TraceDirection::Out, buffer, length, written == static_cast<int>(length));
        return written;
    }

    bool SetOutputReport(const uint8_t* buffer, size_t length) override
    {
        const bool sent = Inner().SetOutputReport(buffer, length);
        Record(TraceDirection::SetReport, buffer, length, sent);
        return sent;
    }

private:
    // An empty report has no report ID byte to show, so it is not logged. The id= field repeats
    // bytes[0], which is also the first byte of the hex dump.
    void Record(TraceDirection direction, const uint8_t* bytes, size_t length, bool succeeded)
    {
        if (length == 0)
            return;
        std::string line = state_->Stamp() + " " + DirectionWord(direction) + " " + std::to_string(number_) +
                           " id=" + Hex16(bytes[0], 2) + " " + HexBytes(bytes, length);
        if (!succeeded)
            line += " failed";
        state_->Line(line + "\n");
    }

    std::shared_ptr<TracingBackend::State> state_;
    int number_;
};

} // namespace

// Each byte becomes two digits, high nibble first: {0x04, 0xAB} gives "04ab".
std::string HexBytes(const uint8_t* bytes, size_t length)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

// Clears `bytes` before decoding. On a bad digit it returns false and leaves the bytes decoded so
// far in place. An empty text gives true and no bytes.
bool ParseHexBytes(const std::string& text, std::vector<uint8_t>& bytes)
{
    if (text.size() % 2 != 0)
        return false;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    bytes.clear();
    bytes.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]);
        const int low = digit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        // Both digits are 0..15, so the shift and OR make one byte: "aB" gives 0xab.
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return true;
}

// The shared_ptr keeps the stream open for as long as any copy of the returned function exists.
TraceSink FileTraceSink(const std::string& path)
{
    auto file = std::make_shared<std::ofstream>(path, std::ios::trunc);
    // An empty std::function means there is no sink; State::Line checks for that and drops its
    // lines.
    if (!*file)
        return {};
    return [file](const std::string& line) {
        *file << line;
        file->flush();  // a trace is read after a crash too
    };
}

void TracingBackend::State::Line(const std::string& line)
{
    // The lock keeps lines from different threads whole and in a single order in the sink.
    std::lock_guard lock(mutex);
    if (sink)
        sink(line);
}

std::string TracingBackend::State::Stamp() const
{
    // Milliseconds since the State was made, with three decimals: 12.5 ms after the start gives
    // "12.500".
    const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", elapsed.count());
    return text;
}

TracingBackend::TracingBackend(HidBackend& inner, TraceSink sink)
    : HidBackendDecorator(inner), state_(std::make_shared<State>())
{
    state_->sink = std::move(sink);
    // The header line is written before any handle can be opened, so it always comes first.
    state_->Line("# t47 packet trace 1\n");
}

std::unique_ptr<HidNodeHandle> TracingBackend::OpenNode(const std::string& nodePath, bool wantRead, bool wantWrite,
                                                        bool exclusive)
{
    // A failed open on the inner backend gets no number and no line.
    auto inner = Inner().OpenNode(nodePath, wantRead, wantWrite, exclusive);
    if (!inner)
        return nullptr;
    int number = 0;
    bool newNode = false;
    {
        std::lock_guard lock(state_->mutex);
        number = state_->nextHandle++;
        if (std::find(state_->nodesWritten.begin(), state_->nodesWritten.end(), nodePath) ==
            state_->nodesWritten.end()) {
            state_->nodesWritten.push_back(nodePath);
            newNode = true;
        }
    }
    if (newNode) {
        // Info and the descriptor are read after the lock is released, from the handle that was
        // just opened.
        const HidNodeInfo info = inner->Info();
        const std::vector<uint8_t> descriptor = inner->ReportDescriptor();
        std::string line = "node " + nodePath + " vid=" + Hex16(info.vendorId, 4) + " pid=" + Hex16(info.productId, 4) +
                           " ver=" + Hex16(info.versionNumber, 4);
        // A negative interface number means there is none, so the mi= field is left out.
        if (info.interfaceNumber >= 0)
            line += " mi=" + Hex16(static_cast<unsigned>(info.interfaceNumber), 2);
        line += " desc=" + HexBytes(descriptor.data(), descriptor.size());
        state_->Line(line + "\n");
    }
    state_->Line(state_->Stamp() + " open " + std::to_string(number) + " " + nodePath + "\n");
    return std::make_unique<TracingHandle>(std::move(inner), state_, number);
}

// Goes line by line: a line is blank or a comment, a node line, or a stamped open, close or report
// line. Any other line adds to the skipped count and the parse goes on.
PacketTraceData ParsePacketTrace(const std::string& text, size_t* skipped)
{
    PacketTraceData trace;
    size_t unread = 0;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "node") {
            TraceNode node;
            std::string word;
            words >> node.info.nodePath;
            bool good = !node.info.nodePath.empty();
            // Each remaining word is key=value. A word without '=' gets an empty value, which
            // stoul rejects unless the key is desc; that rejection marks the whole node line
            // unread.
            while (good && words >> word) {
                const size_t equals = word.find('=');
                const std::string key = word.substr(0, equals);
                const std::string value = equals == std::string::npos ? std::string() : word.substr(equals + 1);
                std::vector<uint8_t> bytes;
                if (key == "desc") {
                    // desc is decoded straight into the node; an odd-length or non-hex descriptor
                    // marks the line unread.
                    good = ParseHexBytes(value, node.descriptor);
                    continue;
                }
                unsigned long number = 0;
                try {
                    // The value of every other key must read as hex, even for an unknown key,
                    // whose number is then ignored.
                    number = std::stoul(value, nullptr, 16);
                } catch (...) {
                    good = false;
                    break;
                }
                if (key == "vid")
                    node.info.vendorId = static_cast<uint16_t>(number);
                else if (key == "pid")
                    node.info.productId = static_cast<uint16_t>(number);
                else if (key == "ver")
                    node.info.versionNumber = static_cast<uint16_t>(number);
                else if (key == "mi")
                    node.info.interfaceNumber = static_cast<int>(number & 0xFF);
            }
            if (good)
                trace.nodes.push_back(std::move(node));
            else
                ++unread;
            continue;
        }
        double ms = 0;
        try {
            // Any line that is not a node line must start with a time stamp. For a close line,
            // only the stamp and the handle are checked.
            ms = std::stod(first);
        } catch (...) {
            ++unread;
            continue;
        }
        std::string kind;
        int handle = 0;
        words >> kind >> handle;
        // Both the kind and the handle number must be present.
        if (!words) {
            ++unread;
            continue;
        }
        if (kind == "open") {
            std::string node;
            words >> node;
            // A later open with the same handle number replaces the node that number maps to.
            trace.handleNodes[handle] = node;
            continue;
        }
        if (kind == "close")
            continue;
        TraceEvent event;
        event.ms = ms;
        event.handle = handle;
        if (kind == "out")
            event.direction = TraceDirection::Out;
        else if (kind == "set")
            event.direction = TraceDirection::SetReport;
        else if (kind == "in")
            event.direction = TraceDirection::In;
        else {
            ++unread;
            continue;
        }
        std::string id;
        std::string bytes;
        words >> id >> bytes;
        // The id= word is read but not used, because the report ID is the first of the bytes. A
        // report with no bytes is skipped.
        if (!ParseHexBytes(bytes, event.bytes) || event.bytes.empty()) {
            ++unread;
            continue;
        }
        trace.events.push_back(std::move(event));
    }
    if (skipped)
        *skipped = unread;
    return trace;
}

} // namespace t47
