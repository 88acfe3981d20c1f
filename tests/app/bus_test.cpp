/*
 * Checks the message bus in four layers: the codec that turns hello and message records into
 * length-prefixed frames and back, a host and its clients on a local socket, the host's handling
 * of malformed or oversized input, and the single-instance lock that hands a later start to the
 * running host. Codec tests call TakeFrame on hand-made buffers with no socket at all. The Bus
 * fixture gives each test its own host listening on a socket inside a fresh temporary folder, so
 * tests never share a socket file.
 */
#include "bus/MessageBus.h"
#include "app/SingleInstance.h"
#include "transport/DebugLog.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "CoreAppEnvironment.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace t47 {
namespace {

// Builds a message with only name, wParam and lParam set; the other fields keep their defaults.
BusMessage Message(const QString& name, qint64 w, qint64 l)
{
    BusMessage m;
    m.name = name;
    m.wParam = w;
    m.lParam = l;
    return m;
}

TEST(BusCodec, FramesRoundTripAndArriveInPieces)
{
    // -1 and 2^40 check that negative values and values wider than 32 bits survive the round trip.
    BusMessage copy = Message(QStringLiteral("{4695579F-999A-41d4-9FAF-EFFCE93EBF18}"), -1, 1LL << 40);
    copy.dataKind = 2;
    copy.payload = QByteArray("\x01\x02\x00\x03", 4);
    copy.target = QStringLiteral("DareDuza");
    // A hello followed by a message in one stream, the order a client sends them.
    const QByteArray stream = buscodec::EncodeHello(QStringLiteral("tool")) + buscodec::EncodeMessage(copy);

    QByteArray buffer;
    std::vector<buscodec::Frame> frames;
    // TakeFrame must report nothing complete until a whole frame is buffered; the inner loop
    // drains every frame that is complete after each byte.
    for (char byte : stream) {  // one byte at a time, as a slow socket might deliver
        buffer.append(byte);
        buscodec::Frame frame;
        while (buscodec::TakeFrame(buffer, frame) == buscodec::DecodeResult::Frame)
            frames.push_back(frame);
    }
    // Two frames and an empty buffer show that TakeFrame consumes exactly each frame's bytes,
    // leaving none over.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[0].hello);
    EXPECT_EQ(frames[0].title, QStringLiteral("tool"));
    EXPECT_EQ(frames[1].message, copy);
    EXPECT_TRUE(buffer.isEmpty());
}

TEST(BusCodec, RefusesOversizedAndMalformedFrames)
{
    buscodec::Frame frame;
    // A length prefix of 0x7fffffff is refused from the four header bytes alone, without waiting
    // for a body that would never fit the bound.
    QByteArray huge("\x7f\xff\xff\xff", 4);
    EXPECT_EQ(buscodec::TakeFrame(huge, frame), buscodec::DecodeResult::Broken);

    // Length 3 and three body bytes make the frame complete, so the refusal comes from its
    // contents rather than from missing bytes.
    QByteArray garbage("\x00\x00\x00\x03\x01\x09\x00", 7);  // unknown frame type
    EXPECT_EQ(buscodec::TakeFrame(garbage, frame), buscodec::DecodeResult::Broken);

    QByteArray truncated = buscodec::EncodeMessage(Message(QStringLiteral("Game_Start"), 0, 2));
    // Lowers the low byte of the big-endian length by 5, so the declared frame ends before its
    // fields do while every original byte is still in the buffer.
    truncated[3] = static_cast<char>(truncated[3] - 5);  // the length says less than the fields need
    EXPECT_EQ(buscodec::TakeFrame(truncated, frame), buscodec::DecodeResult::Broken);
}

class Bus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The socket file lives inside the per-test folder, which is removed with the fixture.
        socket_ = dir_.filePath(QStringLiteral("bus"));
        ASSERT_TRUE(host_.Listen(socket_));
    }

    QTemporaryDir dir_;
    QString socket_;
    MessageBusHost host_;
};

TEST_F(Bus, PeersReachTheHostAndTheHostReachesPeers)
{
    // The spy is attached before sending so no emission is missed.
    QSignalSpy received(&host_, &MessageBusHost::MessageReceived);
    MessageBusClient game;
    ASSERT_TRUE(game.Connect(QStringLiteral("game"), socket_));
    ASSERT_TRUE(game.Send(Message(busname::kGameStart, 0, 2)));
    ASSERT_TRUE(received.wait(2000));
    EXPECT_EQ(received[0][0].value<BusMessage>(), Message(busname::kGameStart, 0, 2));
    // The second signal argument is the title the peer gave in its hello.
    EXPECT_EQ(received[0][1].toString(), QStringLiteral("game"));

    MessageBusClient recorder;
    ASSERT_TRUE(recorder.Connect(QStringLiteral("recorder"), socket_));
    // Connect returning does not mean the host has read the hello; until it has, the host does not
    // list the peer and a broadcast or SendTo could miss it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host_.HasPeer(QStringLiteral("recorder")); }, 2000));
    QSignalSpy toGame(&game, &MessageBusClient::MessageReceived);
    QSignalSpy toRecorder(&recorder, &MessageBusClient::MessageReceived);

    host_.Broadcast(Message(busname::kLightControlChanged, 1, 1));
    ASSERT_TRUE(toGame.wait(2000));
    (void)QTest::qWaitFor([&] { return toRecorder.count() == 1; }, 2000);
    ASSERT_EQ(toRecorder.count(), 1);

    EXPECT_TRUE(host_.SendTo(QStringLiteral("recorder"), Message(busname::kRecorderCommand, 3, 0)));
    (void)QTest::qWaitFor([&] { return toRecorder.count() == 2; }, 2000);
    ASSERT_EQ(toRecorder.count(), 2);
    EXPECT_EQ(toRecorder[1][0].value<BusMessage>().wParam, 3);
    // SendTo an unknown title returns false and delivers to nobody.
    EXPECT_FALSE(host_.SendTo(QStringLiteral("nobody"), Message(busname::kRecorderCommand, 3, 0)));
    // A short wait gives any stray delivery to game time to arrive; it must still hold only the
    // broadcast.
    QTest::qWait(50);
    EXPECT_EQ(toGame.count(), 1);
}

TEST_F(Bus, APeerSpeakingGarbageIsCutOffWithoutEffect)
{
    QSignalSpy received(&host_, &MessageBusHost::MessageReceived);
    QLocalSocket raw;
    raw.connectToServer(socket_);
    ASSERT_TRUE(raw.waitForConnected(1000));
    // A complete two-byte frame that the host does not accept.
    raw.write(QByteArray("\x00\x00\x00\x02\x07\x07", 6));
    raw.flush();
    // Done once the host drops the connection, or once no reply arrives within 50 ms of a poll.
    ASSERT_TRUE(QTest::qWaitFor([&] { return raw.state() == QLocalSocket::UnconnectedState || !raw.waitForReadyRead(50); }, 2000));
    // Nothing of the garbage frame reached the signal.
    EXPECT_EQ(received.count(), 0);

    MessageBusClient good;
    // An empty title is accepted for a client.
    ASSERT_TRUE(good.Connect(QString(), socket_));
    ASSERT_TRUE(good.Send(Message(busname::kGameEnd, 0, 0)));
    EXPECT_TRUE(received.wait(2000)) << "the host keeps serving others";
}

TEST_F(Bus, TheSocketIsPrivateAndBadFramesAreLoggedAndBounded)
{
    struct stat info{};
    ASSERT_EQ(::stat(QFile::encodeName(socket_).constData(), &info), 0);
    // Only the owner may read or write the socket; the mode is printed in octal on failure.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << std::oct << (info.st_mode & 0777);

    std::vector<std::string> log;
    SetDebugSink([&log](std::string_view line) { log.emplace_back(line); });
    QSignalSpy received(&host_, &MessageBusHost::MessageReceived);

    // The largest message the program knows passes; a frame past the bound cuts its sender off.
    MessageBusClient recorder;
    ASSERT_TRUE(recorder.Connect(QStringLiteral("recorder"), socket_));
    BusMessage spectrum = Message(QStringLiteral("WM_COPYDATA"), 0, 0);
    spectrum.dataKind = 1;
    // A 2000-byte payload with dataKind 1 must stay under the bound and arrive whole.
    spectrum.payload = QByteArray(2000, '\x11');
    ASSERT_TRUE(recorder.Send(spectrum));
    ASSERT_TRUE(received.wait(2000));
    EXPECT_EQ(received[0][0].value<BusMessage>().payload.size(), 2000);

    QLocalSocket flood;
    flood.connectToServer(socket_);
    ASSERT_TRUE(flood.waitForConnected(1000));
    QByteArray oversized = buscodec::EncodeMessage(Message(busname::kGameStart, 0, 1));
    // Writes kMaxFrame + 1 big-endian into the four length bytes; the rest of the frame is left as
    // encoded.
    const quint32 tooLong = buscodec::kMaxFrame + 1;
    oversized[0] = static_cast<char>(tooLong >> 24);
    oversized[1] = static_cast<char>(tooLong >> 16);
    oversized[2] = static_cast<char>(tooLong >> 8);
    oversized[3] = static_cast<char>(tooLong);
    flood.write(oversized);
    flood.flush();
    // Done when the host disconnects the sender or the first line reaches the log.
    ASSERT_TRUE(QTest::qWaitFor([&] { return flood.state() == QLocalSocket::UnconnectedState || !log.empty(); }, 2000));
    SetDebugSink(nullptr);
    EXPECT_EQ(received.count(), 1) << "nothing of the oversized frame was acted on";
    ASSERT_FALSE(log.empty());
    // The first logged line names the frame as malformed.
    EXPECT_NE(log.front().find("malformed"), std::string::npos) << log.front();
    // The recorder's connection outlives the flood's, and the host still serves it.
    ASSERT_TRUE(recorder.Send(spectrum)) << "the host goes on serving the others";
    EXPECT_TRUE(received.wait(2000));
}

TEST_F(Bus, ASecondHostIsRefusedAndAStaleSocketIsReclaimed)
{
    MessageBusHost second;
    // A path held by a live host is refused to a second one.
    EXPECT_FALSE(second.Listen(socket_));
    // Close frees the path for the later Listen calls.
    host_.Close();
    // A host that died leaves its socket file behind; it does not block the next one.
    QFile stale(dir_.filePath(QStringLiteral("stale")));
    // An empty regular file left at the path; Listen must still take the path over.
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    EXPECT_TRUE(second.Listen(dir_.filePath(QStringLiteral("stale"))));
}

TEST(SingleInstanceTest, OnlyTheFirstHoldsTheLockAndLaterStartsActivateIt)
{
    QTemporaryDir dir;
    const QString lock = dir.filePath(QStringLiteral("t47.lock"));
    // Held through unique_ptr so the first holder can be destroyed in the middle of the test.
    auto first = std::make_unique<SingleInstance>(lock);
    ASSERT_TRUE(first->Acquire());
    SingleInstance second(lock);
    EXPECT_FALSE(second.Acquire());

    MessageBusHost host;
    ASSERT_TRUE(host.Listen(dir.filePath(QStringLiteral("bus"))));
    QSignalSpy received(&host, &MessageBusHost::MessageReceived);
    // ActivateRunning connects to the socket and sends the activation message checked below, with
    // lParam 1.
    EXPECT_TRUE(SingleInstance::ActivateRunning(dir.filePath(QStringLiteral("bus"))));
    ASSERT_TRUE(received.wait(2000));
    EXPECT_EQ(received[0][0].value<BusMessage>(), Message(busname::kActivation, 0, 1));

    // Destroying the holder releases the lock for the second instance.
    first.reset();
    EXPECT_TRUE(second.Acquire()) << "the lock is free once its holder is gone";
    // With no host at the path, ActivateRunning reports false.
    EXPECT_FALSE(SingleInstance::ActivateRunning(dir.filePath(QStringLiteral("nobody"))));
}

} // namespace
} // namespace t47
