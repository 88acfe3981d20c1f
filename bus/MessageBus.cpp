/*
 * Runs both ends of the local bus over QLocalSocket. The host listens on the per-user socket and
 * keeps one Peer per connection, keyed by the socket pointer, holding its unread bytes and
 * announced title. On readyRead, bytes are appended and TakeFrame drains every complete frame:
 * hello frames set the title, targeted messages are relayed with SendTo, and the rest are emitted
 * with the sender's title. The client sends a hello on Connect, blocks in Send until its bytes are
 * written, and emits the messages it receives. A broken frame aborts the connection on either
 * side.
 */
#include "bus/MessageBus.h"

#include "transport/DebugLog.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <unistd.h>

namespace t47 {

QString BusSocketName()
{
    // The runtime folder is private to the user; without one, the socket file still gets
    // owner-only access (UserAccessOption) in the temporary folder.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // The user id in the name gives each user a separate socket, for example "t47-bus-1000" for
    // uid 1000.
    const QString name = QStringLiteral("t47-bus-%1").arg(::getuid());
    return runtime.isEmpty() ? name : QDir(runtime).filePath(name);
}

MessageBusHost::MessageBusHost(QObject* parent) : QObject(parent)
{
    // Set before listen, because the access option applies when the socket file is created.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &MessageBusHost::OnNewConnection);
}

MessageBusHost::~MessageBusHost()
{
    Close();
}

bool MessageBusHost::Listen(const QString& socketName)
{
    // Listening with restricted access replaces an existing socket file silently, so look for
    // a live host first. A file left by a host that died answers nobody and is removed.
    QLocalSocket probe;
    probe.connectToServer(socketName);
    if (probe.waitForConnected(200))
        return false;
    QLocalServer::removeServer(socketName);
    if (!server_.listen(socketName))
        return false;
    // Only this user may talk to the program: the socket file is read-write for its owner alone.
    QFile::setPermissions(server_.fullServerName(), QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

void MessageBusHost::Close()
{
    // Disconnecting first keeps later disconnected signals from reaching Drop for peers that are
    // already cleared.
    for (auto it = peers_.begin(); it != peers_.end(); ++it)
        if (it->socket)
            it->socket->disconnect(this);
    peers_.clear();
    server_.close();
}

void MessageBusHost::OnNewConnection()
{
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        // The title stays empty until the peer sends a hello frame.
        peers_.insert(socket, Peer{socket, {}, {}});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { Drop(socket); });
    }
}

void MessageBusHost::Drop(QLocalSocket* socket)
{
    peers_.remove(socket);
    // deleteLater is needed because Drop runs from the socket's own disconnected signal, and
    // deleting the socket immediately there would free it inside its own emission.
    socket->deleteLater();
}

void MessageBusHost::OnReadyRead(QLocalSocket* socket)
{
    auto it = peers_.find(socket);
    if (it == peers_.end())
        return;
    // A read may hold a partial frame or several frames; the remainder waits in the peer's buffer
    // for the next readyRead.
    it->buffer.append(socket->readAll());
    buscodec::Frame frame;
    for (;;) {
        const auto result = buscodec::TakeFrame(it->buffer, frame);
        if (result == buscodec::DecodeResult::NeedMore)
            return;
        if (result == buscodec::DecodeResult::Broken) {
            // A peer that speaks garbage is cut off; nothing it sent is acted on.
            DebugWrite("message bus: a malformed message was dropped and its sender ('" + it->title.toStdString() +
                       "') disconnected");
            // Detaching before abort keeps abort's disconnected signal from calling Drop a second
            // time for this socket.
            socket->disconnect(this);
            socket->abort();
            Drop(socket);
            return;
        }
        if (frame.hello) {
            it->title = frame.title;
            continue;
        }
        // The title is copied because a handler of the signal may drop this peer and invalidate
        // the iterator.
        const QString sender = it->title;
        if (!frame.message.target.isEmpty()) {
            // When no peer has that title, SendTo returns false and the message is discarded
            // without any notice to the sender.
            SendTo(frame.message.target, frame.message);  // peer to peer, through the host
        } else {
            emit MessageReceived(frame.message, sender);
        }
        it = peers_.find(socket);  // a handler may have dropped peers
        if (it == peers_.end())
            return;
    }
}

void MessageBusHost::Broadcast(const BusMessage& message)
{
    const QByteArray frame = buscodec::EncodeMessage(message);
    // Peers that have not sent a hello yet still receive broadcasts.
    for (const Peer& peer : peers_)
        if (peer.socket)
            peer.socket->write(frame);
}

bool MessageBusHost::SendTo(const QString& title, const BusMessage& message)
{
    for (const Peer& peer : peers_) {
        // When two peers announce the same title, only the first one met in the hash's iteration
        // order receives the message.
        if (peer.socket && peer.title == title) {
            peer.socket->write(buscodec::EncodeMessage(message));
            return true;
        }
    }
    return false;
}

bool MessageBusHost::HasPeer(const QString& title) const
{
    for (const Peer& peer : peers_)
        if (peer.socket && peer.title == title)
            return true;
    return false;
}

MessageBusClient::MessageBusClient(QObject* parent) : QObject(parent)
{
    connect(&socket_, &QLocalSocket::readyRead, this, &MessageBusClient::OnReadyRead);
}

bool MessageBusClient::Connect(const QString& title, const QString& socketName, int timeoutMs)
{
    socket_.connectToServer(socketName);
    if (!socket_.waitForConnected(timeoutMs))
        return false;
    socket_.write(buscodec::EncodeHello(title));
    // The hello counts as sent if the wait succeeds or if the socket already flushed it, in which
    // case waitForBytesWritten has nothing to wait on.
    return socket_.waitForBytesWritten(timeoutMs) || socket_.bytesToWrite() == 0;
}

bool MessageBusClient::Send(const BusMessage& message, int timeoutMs)
{
    if (!IsConnected())
        return false;
    socket_.write(buscodec::EncodeMessage(message));
    // The loop repeats the wait until the whole frame is out, and gives up on the first wait that
    // times out.
    while (socket_.bytesToWrite() > 0)
        if (!socket_.waitForBytesWritten(timeoutMs))
            return false;
    return true;
}

void MessageBusClient::Disconnect()
{
    socket_.disconnectFromServer();
}

void MessageBusClient::OnReadyRead()
{
    buffer_.append(socket_.readAll());
    buscodec::Frame frame;
    for (;;) {
        const auto result = buscodec::TakeFrame(buffer_, frame);
        if (result == buscodec::DecodeResult::NeedMore)
            return;
        if (result == buscodec::DecodeResult::Broken) {
            // The buffer is cleared so that leftover bytes of the broken stream are never parsed
            // again.
            socket_.abort();
            buffer_.clear();
            return;
        }
        // Hello frames carry nothing a client uses, so only messages are emitted.
        if (!frame.hello)
            emit MessageReceived(frame.message);
    }
}

} // namespace t47
