// Direct-mode frames from a lighting program to the keyboard: a client sends full-keyboard
// frames at 60 a second over the SDK port for a while (T47_SDK_BENCH_SECONDS, default 30); the
// emulated keyboard (with a full-speed USB endpoint's latency per report) records every stream
// write. Printed side by side: frames reaching the keyboard per second against the pace the
// preview stream allows, the latency from packet to the frame's last write (median, 99th) against
// one frame period, and the CPU of everything but the client (server, frame thread, device, and
// the emulated firmware, which a real device would not cost us).
// Goal: every frame the pace allows arrives, the 99th percentile within a frame, under 2 % of a core.

#include "devices/CBrevantoKeyboardDevice.h"
#include "devices/DeviceConnector.h"
#include "profiles/AppFolders.h"
#include "sdk/DeviceSdkSource.h"
#include "sdk/SdkServer.h"
#include "sim/ManualDispatcher.h"
#include "sim/SimDemoDevices.h"
#include "transport/CommandPacket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace t47;
using Clock = std::chrono::steady_clock;

// The number of LED entries each frame packet carries; the packet's size field is derived from it
// as 6 + 4 × 112 = 454 bytes.
constexpr int kKeys = 112;
// 510 bytes need ten 56-byte chunks, and the tenth starts at 9 × 56 = 504; WatchedHandle treats a
// stream write at this offset as the end of the current frame.
constexpr uint16_t kLastChunkOffset = 504; // 170 colours × 3 = 510 bytes in 56-byte chunks

/// Frame n is written into Esc's green and blue (each 1–200, which survive the stream's
/// × 255 ÷ 256 as one less).
void Encode(int n, uint8_t& green, uint8_t& blue)
{
    // Example: frame 450 gives green 1 + 50 = 51 and blue 1 + 2 = 3, so neither byte is ever zero;
    // numbers repeat after 200 × 200 = 40,000 frames.
    green = static_cast<uint8_t>(1 + n % 200);
    blue = static_cast<uint8_t>(1 + (n / 200) % 200);
}
// Takes the bytes as they arrive, each already one less, so frame 450 arrives as 50 and 2 and
// decodes to 50 + 200 × 2 = 450.
int Decode(uint8_t green, uint8_t blue)
{
    return green + 200 * blue;
}

/// Records when each frame's last stream chunk is written to the device.
struct Arrivals
{
    // Guards the three members below; the link writer fills them during the run and main reads
    // them after the client has finished.
    std::mutex mutex;
    // The frame whose first chunk was written last; -1 until a first chunk is seen, so a last
    // chunk written before any first chunk is not recorded.
    int current = -1;
    std::map<int, Clock::time_point> started; ///< the frame's first chunk written
    std::map<int, Clock::time_point> at;      ///< its last chunk written
};

// Wraps the handle the keyboard writes through: every call goes to the inner handle, and stream
// writes are also timestamped into Arrivals.
class WatchedHandle final : public HidNodeHandle
{
  public:
    WatchedHandle(std::unique_ptr<HidNodeHandle> inner, Arrivals& arrivals) : inner_(std::move(inner)), arrivals_(arrivals) {}
    HidNodeInfo Info() override { return inner_->Info(); }
    std::vector<uint8_t> ReportDescriptor() override { return inner_->ReportDescriptor(); }
    int Read(uint8_t* b, size_t n, int t) override { return inner_->Read(b, n, t); }
    bool SetOutputReport(const uint8_t* b, size_t n) override { return inner_->SetOutputReport(b, n); }
    void Abort() override { inner_->Abort(); }
    int Write(const uint8_t* buffer, size_t length, int timeoutMs) override
    {
        // The inner write runs first, so each timestamp includes the emulated report latency of
        // that write.
        const int written = inner_->Write(buffer, length, timeoutMs);
        // Only full-size packets carrying the stream command are looked at; every other command
        // passes through unrecorded.
        if (length >= packet::kSize && buffer[packet::kCommandByte] == static_cast<uint8_t>(Command::StreamLightData)) {
            // The offset is two bytes, low byte first.
            const uint16_t offset = static_cast<uint16_t>(buffer[packet::kOffsetByte] | (buffer[packet::kOffsetByte + 1] << 8));
            std::lock_guard lock(arrivals_.mutex);
            // Esc is catalogue key 0: the first three bytes of the stream.
            if (offset == 0) {
                // Data byte 0 is Esc's red; bytes 1 and 2 are its green and blue, where Encode put
                // the frame number.
                arrivals_.current = Decode(buffer[packet::kDataByte + 1], buffer[packet::kDataByte + 2]);
                // emplace keeps the first time if a frame number comes round again.
                arrivals_.started.emplace(arrivals_.current, Clock::now());
            }
            else if (offset == kLastChunkOffset && arrivals_.current >= 0)
                arrivals_.at.emplace(arrivals_.current, Clock::now());
        }
        return written;
    }

  private:
    std::unique_ptr<HidNodeHandle> inner_;
    Arrivals& arrivals_;
};

// Wraps each node the keyboard opens, so whichever handle it opens is watched; a failed open stays
// null.
class WatchedBackend final : public HidBackend
{
  public:
    WatchedBackend(HidBackend& inner, Arrivals& arrivals) : inner_(inner), arrivals_(arrivals) {}
    bool EnumerateNodes(std::vector<HidNodeInfo>& nodes) override { return inner_.EnumerateNodes(nodes); }
    std::unique_ptr<HidNodeHandle> OpenNode(const std::string& path, bool r, bool w, bool x) override
    {
        auto handle = inner_.OpenNode(path, r, w, x);
        return handle ? std::make_unique<WatchedHandle>(std::move(handle), arrivals_) : nullptr;
    }
    bool NodePresent(const std::string& path) override { return inner_.NodePresent(path); }
    std::vector<uint8_t> NodeReportDescriptor(const std::string& path) override { return inner_.NodeReportDescriptor(path); }

  private:
    HidBackend& inner_;
    Arrivals& arrivals_;
};

// A device page that shows nothing and reports nothing visible, so the keyboard can be configured
// without a window.
class NoPage final : public DevicePageView
{
  public:
    std::vector<std::string> PictureButtonNames() const override { return {}; }
    void PaintLightButton(int, LightColor) override {}
    bool LightButtonVisible(int) const override { return false; }
    void ShowFunctionPages(int, int) override {}
    void ShowAudioLight(const std::array<int, 3>&) override {}
    std::array<int, 3> ReadAudioLight() const override { return {}; }
};

// Drops every owner message.
class NoOwner final : public DeviceOwner
{
  public:
    void SendOwnerMessage(int, intptr_t, intptr_t) override {}
};

double CpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

/// CPU seconds of this process's threads by name (from /proc/self/task/*/stat).
std::map<std::string, double> ThreadCpu()
{
    std::map<std::string, double> cpu;
    // The stat file counts CPU time in clock ticks; dividing by ticks per second gives seconds.
    const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream stat(task.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The thread name sits in parentheses and may hold spaces or parentheses itself, so the
        // closing one is searched from the end.
        const size_t open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        const std::string name = text.substr(open + 1, close - open - 1);
        // What follows ") " starts at field 3, the state; fields 1 and 2 were the id and the name.
        std::istringstream rest(text.substr(close + 2));
        std::string field;
        double utime = 0, stime = 0;
        // Fields 14 and 15 are user and system time.
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14)
                utime = std::stod(field);
            if (i == 15)
                stime = std::stod(field);
        }
        // Threads that share a name are summed into one entry.
        cpu[name] += (utime + stime) / tick;
    }
    return cpu;
}

std::vector<uint8_t> FramePacket(int n)
{
    // The header so far: the "ORGB" tag and the fixed fields as bytes; the same 32-bit size,
    // little-endian, then follows twice, once closing the header and once opening the body.
    std::vector<uint8_t> p = {'O', 'R', 'G', 'B', 0, 0, 0, 0, 0x1A, 0x04, 0, 0};
    // 4 bytes for the body's own size field, 2 for the LED count and 4 per LED: 6 + 448 = 454.
    const uint32_t size = 6 + 4 * kKeys;
    for (int i = 0; i < 4; ++i)
        p.push_back(static_cast<uint8_t>(size >> (8 * i)));
    for (int i = 0; i < 4; ++i)
        p.push_back(static_cast<uint8_t>(size >> (8 * i)));
    p.push_back(kKeys & 0xFF);
    p.push_back(kKeys >> 8);
    for (int led = 0; led < kKeys; ++led) {
        // Every LED other than Esc carries its index as green and the low byte of the frame number
        // as blue, so consecutive frames differ in their colours.
        uint8_t green = static_cast<uint8_t>(led), blue = static_cast<uint8_t>(n);
        if (led == 5) // Esc in the controller's key order
            Encode(n, green, blue);
        // Red is 200 for Esc and 10 elsewhere; the fourth byte of each entry is left zero.
        p.insert(p.end(), {static_cast<uint8_t>(led == 5 ? 200 : 10), green, blue, 0});
    }
    return p;
}

} // namespace

int main()
{
    const char* secondsText = std::getenv("T47_SDK_BENCH_SECONDS");
    // A value that is not a number reads as 0 and is raised to 1 second.
    const int seconds = secondsText ? std::max(1, std::atoi(secondsText)) : 30;
    SetDefaultDataFolder(std::filesystem::path(T47_BENCH_SOURCE_DIR) / "data" / "DefaultData");
    // XDG_DATA_HOME is pointed at a fresh temporary folder for this run.
    char home[] = "/tmp/t47-sdk-bench-XXXXXX";
    ::setenv("XDG_DATA_HOME", ::mkdtemp(home), 1);

    sim::SimHidBackend simulated;
    auto board = sim::PlugKeyboard(simulated);
    // One millisecond per report, the frame of a full-speed USB endpoint.
    board->SetReportLatency(std::chrono::microseconds(1000));
    Arrivals arrivals;
    // The keyboard is built over the watched backend, so the handle it opens below records the
    // stream writes.
    WatchedBackend backend(simulated, arrivals);
    CBrevantoKeyboardDevice keyboard(backend);
    NoPage page;
    NoOwner owner;
    DevicePageSetup setup;
    setup.pageLayoutPath = std::string(kDevicePageTable[1].pageLayout);
    setup.owner = &owner;
    setup.page = &page;
    setup.profileName = "bench";
    ConfigureDevicePage(keyboard, 1, setup);
    if (!keyboard.Channel().WiredLink().Open(board->CommandPath(sim::SimLink::Cable), true, true, true, false)) {
        std::fprintf(stderr, "the emulated keyboard cannot be opened\n");
        return 1;
    }
    keyboard.Channel().SetLinkMode(1);
    // Marked connected so that the channel sends.
    keyboard.Channel().SetConnected(true);

    sim::ManualDispatcher ui;
    sdkdevices::DeviceSdkSource source(ui, DefaultLightTable::Load(DefaultLightTable::PathIn(DefaultDataFolder())));
    source.SetDevices({&keyboard});
    sdk::SdkServerOptions options;
    // The client connects to whatever server.Port() reports, so port 0 here leaves the choice of
    // port to the server's socket.
    options.port = 0;
    sdk::SdkServer server(source, options);
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "server: %s\n", error.c_str());
        return 1;
    }

    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(server.Port());
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
        std::perror("connect");
        return 1;
    }

    // 60 frames for each second, e.g. 1,800 for the default 30 seconds.
    const int frames = seconds * 60;
    // Sized in advance so the client thread fills its own slots without a lock; main reads them
    // only after join.
    std::vector<Clock::time_point> sentAt(static_cast<size_t>(frames));
    double clientCpu = 0;
    const double cpuBefore = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    // The per-thread snapshot before the run, subtracted from the one after it.
    const std::map<std::string, double> threadsBefore = ThreadCpu();
    const auto start = Clock::now();
    std::thread client([&] {
        const double threadBefore = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        for (int n = 0; n < frames; ++n) {
            // Each send is scheduled from the start rather than from the previous send, so one
            // late frame does not delay the ones after it.
            std::this_thread::sleep_until(start + std::chrono::microseconds(16667) * n);
            const auto packet = FramePacket(n);
            sentAt[static_cast<size_t>(n)] = Clock::now();
            // MSG_NOSIGNAL turns a closed connection into a failed send instead of a signal; any
            // short or failed send ends the client.
            if (::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(packet.size()))
                break;
        }
        clientCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadBefore;
    });
    client.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the last frame's way out
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // The client thread's own CPU is taken out, leaving the server, frame and link threads and the
    // emulated firmware.
    const double cpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore - clientCpu;
    std::map<std::string, double> threads = ThreadCpu();
    // A thread absent from the earlier snapshot keeps its whole total.
    for (auto& [name, seconds] : threads)
        if (auto before = threadsBefore.find(name); before != threadsBefore.end())
            seconds -= before->second;
    ::close(fd);
    server.Stop();

    std::vector<double> latencies, starts;
    {
        std::lock_guard lock(arrivals.mutex);
        // Only numbers inside the range sent are counted.
        for (const auto& [n, at] : arrivals.at)
            if (n >= 0 && n < frames)
                latencies.push_back(std::chrono::duration<double, std::milli>(at - sentAt[static_cast<size_t>(n)]).count());
        for (const auto& [n, at] : arrivals.started)
            if (n >= 0 && n < frames)
                starts.push_back(std::chrono::duration<double, std::milli>(at - sentAt[static_cast<size_t>(n)]).count());
    }
    std::sort(latencies.begin(), latencies.end());
    std::sort(starts.begin(), starts.end());
    auto percentileOf = [](const std::vector<double>& values, double p) {
        // The index is p × count rounded down and kept to the last element, e.g. 1,800 values at p
        // = 0.99 give index 1,782; no values give 0.
        return values.empty() ? 0.0 : values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
    };
    auto percentile = [&](double p) { return percentileOf(latencies, p); };
    // Frames per second that the stream's frame period allows; for a 20 ms period this is 50, and
    // period turns it back into 20 ms.
    const double pace = 1.0 / std::chrono::duration<double>(sdkdevices::DeviceSdkSource::kFramePeriod).count();
    const double period = 1000.0 / pace;
    // Counts frames whose last chunk was written, over a time that includes the 200 ms wait after
    // the last send.
    const double reached = static_cast<double>(latencies.size()) / elapsed;
    std::printf("SDK Direct frames, full keyboard (%d keys), client at 60/s for %d s\n", kKeys, seconds);
    std::printf("| measure | value | side by side |\n|---|---|---|\n");
    std::printf("| frames sent per second | %.1f | |\n", frames / elapsed);
    std::printf("| frames reaching the keyboard per second | %.1f | %.2f of the stream's pace (%.1f/s) |\n", reached, reached / pace, pace);
    std::printf("| latency packet → last write, median | %.1f ms | %.2f of a frame (%.2f ms) |\n", percentile(0.5), percentile(0.5) / period, period);
    std::printf("| latency packet → last write, 99th | %.1f ms | %.2f of a frame |\n", percentile(0.99), percentile(0.99) / period);
    std::printf("| latency packet → first write, median | %.1f ms | %.2f of a frame |\n", percentileOf(starts, 0.5), percentileOf(starts, 0.5) / period);
    std::printf("| latency packet → first write, 99th | %.1f ms | %.2f of a frame |\n", percentileOf(starts, 0.99), percentileOf(starts, 0.99) / period);
    // operator[] yields 0 for a thread name that did not appear, so a missing thread adds nothing.
    const double ours = threads["t47-sdk"] + threads["t47-sdk-light"] + threads["t47-hid-write"];
    std::printf("| CPU of the server, frame and link-writer threads | %.2f %% of a core | %.2f of everything but the client |\n",
                100.0 * ours / elapsed, cpu > 0 ? ours / cpu : 0.0);
    std::printf("| CPU, all but the client | %.2f %% of a core | includes the emulated firmware |\n", 100.0 * cpu / elapsed);
    std::printf("| frames handed to the device (source count) | %llu | |\n", static_cast<unsigned long long>(source.FramesSent()));
    std::printf("\nCPU by thread (%% of a core):");
    // Threads that used no CPU during the run are left out.
    for (const auto& [name, seconds] : threads)
        if (seconds > 0)
            std::printf(" %s %.2f;", name.c_str(), 100.0 * seconds / elapsed);
    std::printf("\n");
    return 0;
}
