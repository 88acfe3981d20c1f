// The server on real sockets: answers over TCP, notices pushed, and the clients that misbehave
// (stop mid-packet, flood, never read, too many) neither block it nor bring it down.

#include "FakeSdkDevices.h"
#include "SdkTestClient.h"
#include "sdk/SdkServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace t47::sdk {
namespace {

using namespace t47::sdktest;

/// A blocking client socket whose reads give up after a few seconds (a hung server fails the
/// test instead of hanging it).
class TestSocket
{
  public:
    // Opens a blocking loopback connection at construction. A failure is not thrown; it shows up
    // only as Connected() returning false.
    explicit TestSocket(uint16_t port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // A five-second receive time-out: a recv that waits longer returns -1 with EAGAIN, which
        // ReadPacket and ClosedByServer treat as failure. A silent server therefore fails the test
        // instead of hanging it. Connect and send are not limited by it.
        timeval wait{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(port);
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // If socket() failed, fd_ is -1 and connect fails as well, so both cases end here as not
        // connected.
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0;
    }
    ~TestSocket() { Close(); }
    void Close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    bool Connected() const { return connected_; }
    bool Write(const std::vector<uint8_t>& bytes)
    {
        // MSG_NOSIGNAL makes a write to a connection the server has closed return an error instead
        // of raising SIGPIPE, which would end the whole test process. A short write also counts as
        // failure.
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    /// Reads one whole packet; nullopt on time-out or a closed connection.
    std::optional<ParsedPacket> ReadPacket()
    {
        std::vector<uint8_t> header(16);
        if (!ReadExactly(header))
            return std::nullopt;
        // The payload length is the little-endian 32-bit value in header bytes 12 to 15, so bytes
        // 04 00 00 00 give 4. The last byte is widened before the 24-bit shift so a value above
        // 0x7F cannot land in the sign bit of int.
        const uint32_t size = header[12] | (header[13] << 8) | (header[14] << 16) | (static_cast<uint32_t>(header[15]) << 24);
        std::vector<uint8_t> payload(size);
        if (!ReadExactly(payload))
            return std::nullopt;
        header.insert(header.end(), payload.begin(), payload.end());
        // The joined header and payload are parsed again by SplitPackets so callers get a
        // ParsedPacket. Anything other than exactly one packet is reported as nullopt.
        auto packets = SplitPackets(header);
        if (!packets || packets->size() != 1)
            return std::nullopt;
        return packets->front();
    }
    /// True when the server has closed the connection (read returns 0 or fails).
    bool ClosedByServer()
    {
        uint8_t byte = 0;
        for (;;) {
            const ssize_t got = ::recv(fd_, &byte, 1, 0);
            // Reads and discards bytes until the stream ends. A return of 0 is an orderly close
            // and a reset also counts as closed, while a time-out or other error counts as still
            // open.
            if (got <= 0)
                return got == 0 || errno == ECONNRESET;
        }
    }

  private:
    bool ReadExactly(std::vector<uint8_t>& into)
    {
        size_t have = 0;
        while (have < into.size()) {
            // recv may return fewer bytes than asked for, so the loop keeps filling the rest of
            // the buffer.
            const ssize_t got = ::recv(fd_, into.data() + have, into.size() - have, 0);
            if (got <= 0)
                return false;
            have += static_cast<size_t>(got);
        }
        return true;
    }
    int fd_ = -1;
    bool connected_ = false;
};

/// Waits for `condition` for up to ten seconds; what the test checks is the condition, not the time.
template <typename Condition> bool Eventually(Condition condition)
{
    // Polls every 5 ms against a deadline on the steady clock, so changes to wall time neither
    // shorten nor stretch the wait.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class Server : public ::testing::Test
{
  protected:
    void Start(SdkServerOptions options = {})
    {
        // Port 0 overrides any port in the options so the system picks a free one, which Port()
        // then reports.
        options.port = 0;
        // Two controllers, numbered 11 and 12, so a count request answers 2 and removing one
        // changes the list.
        devices_.controllers = {SmallController(11, true), SmallController(12, false)};
        server_ = std::make_unique<SdkServer>(devices_, options);
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
        ASSERT_NE(server_->Port(), 0);
    }
    uint32_t AskVersion(TestSocket& client)
    {
        // Sends packet id 40 with a four-byte payload holding 4 and expects a single four-byte
        // answer.
        EXPECT_TRUE(client.Write(ClientPacket(0, 40, Bytes().u32(4).data)));
        auto answer = client.ReadPacket();
        // Only the first payload byte is returned. A missing or wrongly sized answer gives 0xFFFF,
        // which no single byte can equal, so it never matches an expected version.
        return answer && answer->payload.size() == 4 ? answer->payload[0] : 0xFFFF;
    }

    FakeSdkDevices devices_;
    std::unique_ptr<SdkServer> server_;
};

TEST_F(Server, AnswersOverTcpAndPushesDeviceListChanges)
{
    Start();
    TestSocket client(server_->Port());
    ASSERT_TRUE(client.Connected());
    EXPECT_EQ(AskVersion(client), 5u);
    // Packet id 0 with no payload; the answer's payload is the controller count as a u32.
    ASSERT_TRUE(client.Write(ClientPacket(0, 0)));
    auto count = client.ReadPacket();
    ASSERT_TRUE(count);
    EXPECT_EQ(count->payload, Bytes().u32(2).data);

    std::function<void()> changed;
    {
        // The list is changed and the server's callback is copied under the devices' mutex. The
        // copy is called only after the guard's scope ends, so the mutex is not held during the
        // call.
        std::lock_guard lock(devices_.mutex);
        devices_.controllers.pop_back();
        changed = devices_.changed;
    }
    ASSERT_TRUE(changed);
    changed(); // as discovery would, from another thread
    auto notice = client.ReadPacket();
    ASSERT_TRUE(notice);
    // Id 100 is the packet the server pushes unasked after the list change.
    EXPECT_EQ(notice->id, 100u);
}

TEST_F(Server, AClientStoppingMidPacketBlocksNobody)
{
    Start();
    TestSocket stalled(server_->Port());
    // Ten bytes of a sixteen-byte header, so this connection holds an unfinished packet while the
    // next client asks.
    ASSERT_TRUE(stalled.Write({'O', 'R', 'G', 'B', 0, 0, 0, 0, 0x1A, 0x04})); // half a header, then nothing
    TestSocket other(server_->Port());
    EXPECT_EQ(AskVersion(other), 5u);
    // The payload is 4 + 2 + 3 = 9 bytes, so the packet is 25 bytes long. The first 20 bytes carry
    // the whole header and only 4 payload bytes.
    const auto half = ClientPacket(0, 1050, Bytes().u32(10).u16(1).rgb(1, 2, 3).data);
    TestSocket halfPayload(server_->Port());
    ASSERT_TRUE(halfPayload.Write(std::vector<uint8_t>(half.begin(), half.begin() + 20)));
    EXPECT_EQ(AskVersion(other), 5u);
    std::lock_guard lock(devices_.mutex);
    EXPECT_TRUE(devices_.frames.empty()) << "a half packet writes no device";
}

TEST_F(Server, AFloodingClientIsServedBesideTheOthers)
{
    Start();
    TestSocket flood(server_->Port());
    TestSocket other(server_->Port());
    std::vector<uint8_t> burst;
    for (int i = 0; i < 2000; ++i) {
        // Each packet is 16 + 15 = 31 bytes, plus one garbage byte, so the burst is 2000 × 32 =
        // 64000 bytes. Five rounds send 10000 whole packets, the count checked below.
        const auto p = ClientPacket(0, 1050, Bytes().u32(18).u16(3).rgb(1, 1, 1).rgb(2, 2, 2).rgb(3, 3, 3).data);
        burst.insert(burst.end(), p.begin(), p.end());
        // garbage between packets too
        burst.push_back(0xEE);
    }
    // The flood is written from its own thread because a blocking send can stall once the socket
    // buffers fill. The test thread has to stay free to ask on the other connection in the
    // meantime.
    std::thread writer([&] {
        for (int round = 0; round < 5; ++round)
            flood.Write(burst);
    });
    EXPECT_EQ(AskVersion(other), 5u);
    writer.join();
    EXPECT_EQ(AskVersion(other), 5u);
    EXPECT_TRUE(Eventually([&] {
        std::lock_guard lock(devices_.mutex);
        return devices_.frames.size() == 10000;
    })) << "every whole packet was taken";
}

TEST_F(Server, AClientThatNeverReadsItsAnswersIsDropped)
{
    SdkServerOptions options;
    // The client never reads, so the answers to its queued requests soon pass this 4096-byte
    // limit.
    options.maxPendingOutput = 4096;
    Start(options);
    TestSocket greedy(server_->Port());
    std::vector<uint8_t> asks;
    // Sends 20000 requests of 20 bytes each. The write's result is left unchecked because the
    // server may close the connection before all 400000 bytes are sent.
    for (int i = 0; i < 20000; ++i) {
        const auto p = ClientPacket(0, 1, Bytes().u32(5).data); // a controller data block each
        asks.insert(asks.end(), p.begin(), p.end());
    }
    greedy.Write(asks);
    // Being dropped shows as the client count falling to zero; a fresh client is then served
    // normally.
    EXPECT_TRUE(Eventually([&] { return server_->ClientCount() == 0; }));
    TestSocket other(server_->Port());
    EXPECT_EQ(AskVersion(other), 5u);
}

TEST_F(Server, ClientsAboveTheCapAreClosedAtOnce)
{
    SdkServerOptions options;
    options.maxClients = 2;
    Start(options);
    TestSocket first(server_->Port());
    TestSocket second(server_->Port());
    // Both answers arrive before the third client connects, so the first two are known to be
    // accepted and the third is the one above the cap of 2.
    EXPECT_EQ(AskVersion(first), 5u);
    EXPECT_EQ(AskVersion(second), 5u);
    TestSocket third(server_->Port());
    EXPECT_TRUE(third.ClosedByServer());
    EXPECT_EQ(server_->RefusedClients(), 1u);
    first.Close();
    // A place frees up only once the server has seen the first close, so the test waits for the
    // count to fall to 1 before connecting a fourth client.
    EXPECT_TRUE(Eventually([&] { return server_->ClientCount() == 1; }));
    TestSocket fourth(server_->Port());
    EXPECT_EQ(AskVersion(fourth), 5u);
}

TEST_F(Server, ADirectClientGoingAwayGivesTheDeviceBack)
{
    Start();
    {
        TestSocket client(server_->Port());
        // Packet id 50 carries the name "x" with its zero terminator, and the begun entry checked
        // below records that name.
        client.Write(ClientPacket(0, 50, {'x', 0}));
        client.Write(ClientPacket(0, 1100));
        EXPECT_EQ(AskVersion(client), 5u); // everything before it has been handled
        std::lock_guard lock(devices_.mutex);
        ASSERT_EQ(devices_.begun.size(), 1u);
        EXPECT_EQ(devices_.begun[0].second, "x");
    }
    // Leaving the block closes the socket. The server then gives back controller 11, seen as the
    // only entry in ended.
    EXPECT_TRUE(Eventually([&] {
        std::lock_guard lock(devices_.mutex);
        return devices_.ended == std::vector<uint32_t>{11};
    }));
}

TEST_F(Server, StopEndsEveryConnectionAndGivesDevicesBack)
{
    Start();
    TestSocket client(server_->Port());
    client.Write(ClientPacket(0, 1100));
    EXPECT_EQ(AskVersion(client), 5u);
    server_->Stop();
    EXPECT_TRUE(client.ClosedByServer());
    // Checked without waiting: by the time Stop returns, the device has been given back and the
    // change callback cleared.
    EXPECT_EQ(devices_.ended, std::vector<uint32_t>{11});
    EXPECT_FALSE(devices_.changed) << "the listener is taken back";
}

TEST_F(Server, ATakenPortIsReportedNotHidden)
{
    Start();
    SdkServerOptions options;
    // Reusing the running server's port must make the second Start fail and fill the error text.
    options.port = server_->Port();
    SdkServer second(devices_, options);
    std::string error;
    EXPECT_FALSE(second.Start(&error));
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace t47::sdk
