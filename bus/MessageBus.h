#pragma once
// The local message bus: the first instance of the program hosts it on a per-user local socket;
// outside tools and a second instance connect as peers. Peers send to the host; the host
// broadcasts to every peer or sends to one by its title (as a window is found by its title).

#include "bus/BusMessage.h"

#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>

namespace t47 {

/// The socket name of this user's bus (private to the user).
QString BusSocketName();

class MessageBusHost : public QObject {
    Q_OBJECT
public:
    explicit MessageBusHost(QObject* parent = nullptr);
    ~MessageBusHost() override;

    /// Starts listening; false when another host already listens (or the socket cannot be made).
    bool Listen(const QString& socketName = BusSocketName());
    void Close();
    bool IsListening() const { return server_.isListening(); }

    /// To every connected peer.
    void Broadcast(const BusMessage& message);
    /// To the peer that announced `title`; false when there is none.
    bool SendTo(const QString& title, const BusMessage& message);
    bool HasPeer(const QString& title) const;

signals:
    /// A peer's message (the sender's title, empty when it gave none).
    void MessageReceived(const t47::BusMessage& message, const QString& senderTitle);

private:
    struct Peer {
        QPointer<QLocalSocket> socket;
        QByteArray buffer;
        QString title;
    };

    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);
    void Drop(QLocalSocket* socket);

    QLocalServer server_;
    QHash<QLocalSocket*, Peer> peers_;
};

class MessageBusClient : public QObject {
    Q_OBJECT
public:
    explicit MessageBusClient(QObject* parent = nullptr);

    /// Connects to the host and announces `title` (may be empty). Waits up to `timeoutMs`.
    bool Connect(const QString& title, const QString& socketName = BusSocketName(), int timeoutMs = 1000);
    bool IsConnected() const { return socket_.state() == QLocalSocket::ConnectedState; }
    /// Sends and waits until the bytes are written (up to `timeoutMs`).
    bool Send(const BusMessage& message, int timeoutMs = 1000);
    void Disconnect();

signals:
    void MessageReceived(const t47::BusMessage& message);

private:
    void OnReadyRead();

    QLocalSocket socket_;
    QByteArray buffer_;
};

} // namespace t47
