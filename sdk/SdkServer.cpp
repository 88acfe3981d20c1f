/*
 * Runs the hub on one thread that owns all connection state. Start opens the waker and listener,
 * creates State and launches Run; Stop sets stop_, wakes the thread and joins it before tearing
 * State down. Each turn of Run waits on the listener and every socket, folds a pending device
 * change into every client's unsent bytes, and accepts new clients. It then reads one chunk from
 * each connection and writes to it, dropping connections that close, fail or let answers pile past
 * maxPendingOutput. Other threads touch only the atomics and the waker.
 */
#include "sdk/SdkServer.h"

#include "sdk/SdkHub.h"
#include "sdk/SdkSockets.h"

#include <algorithm>
#include <map>

namespace t47::sdk {

// unsent holds encoded answers the socket has not taken yet, kept in order.
struct SdkServer::Connection
{
    net::Handle socket = net::kNoHandle;
    SdkHub::ClientId id = 0;
    std::vector<uint8_t> unsent;
};

// Exists only while the server runs and is touched only by the server thread. nextId only grows,
// so ids are not reused within one run. One readBuffer serves every connection because each read
// is handed to the hub before the next.
struct SdkServer::State
{
    explicit State(SdkDevices& devices) : hub(devices) {}
    SdkHub hub;
    std::map<SdkHub::ClientId, Connection> connections;
    SdkHub::ClientId nextId = 1;
    std::vector<uint8_t> readBuffer;
};

SdkServer::SdkServer(SdkDevices& devices, SdkServerOptions options) : devices_(devices), options_(std::move(options)) {}

SdkServer::~SdkServer()
{
    // Joining the thread here keeps it from running on members that are being destroyed.
    Stop();
}

bool SdkServer::Start(std::string* error)
{
    if (Running())
        return true;
    waker_ = net::MakeWaker();
    if (!waker_->Valid()) {
        if (error)
            *error = "no wake-up descriptor";
        return false;
    }
    const net::ListenResult listen = net::Listen(options_.address, options_.port, 16);
    if (listen.handle == net::kNoHandle) {
        if (error)
            *error = listen.error;
        return false;
    }
    listener_ = listen.handle;
    port_ = listen.port;
    stop_ = false;
    // The listener may be called from any thread, so it only sets an atomic flag and wakes Wait;
    // the hub is refreshed on the server thread. A change reported before the thread starts stays
    // in the flag for the first turn.
    devices_.SetChangeListener([this] {
        devicesChanged_ = true;
        if (waker_)
            waker_->Wake();
    });
    state_ = std::make_unique<State>(devices_);
    // At least 64 bytes, so a readChunk of 0 still reads something.
    state_->readBuffer.resize(std::max<size_t>(options_.readChunk, 64));
    thread_ = std::thread([this] { Run(); });
    return true;
}

void SdkServer::Stop()
{
    if (!Running())
        return;
    stop_ = true;
    // The wake makes Wait return so the loop sees stop_. state_ is touched only after join, once
    // the thread no longer uses it.
    waker_->Wake();
    thread_.join();
    devices_.SetChangeListener({});
    for (auto& [id, connection] : state_->connections) {
        // Removing each client releases the devices it held in Direct mode.
        state_->hub.RemoveClient(id);
        net::Close(connection.socket);
    }
    state_.reset();
    clientCount_ = 0;
    net::Close(listener_);
    listener_ = net::kNoHandle;
}

void SdkServer::Run()
{
    net::NameThisThread("t47-sdk");
    std::vector<net::WaitEntry> entries;
    std::vector<SdkHub::ClientId> order;
    while (!stop_) {
        entries.clear();
        order.clear();
        // entries[0] is the listener and entries[i + 1] belongs to order[i]. Write interest is
        // asked for only when bytes wait, since an idle socket is always writable and would wake
        // Wait every turn.
        entries.push_back({listener_, false});
        for (const auto& [id, connection] : state_->connections) {
            entries.push_back({connection.socket, !connection.unsent.empty()});
            order.push_back(id);
        }
        if (!net::Wait(entries, *waker_))
            break;
        if (stop_)
            break;
        // exchange clears the flag before the refresh, so a change reported meanwhile causes
        // another turn. The notices are queued ahead of any answer produced this turn.
        if (devicesChanged_.exchange(false)) {
            state_->hub.DevicesChanged();
            for (auto& [id, connection] : state_->connections) {
                std::vector<uint8_t> notice = state_->hub.TakeOutput(id);
                connection.unsent.insert(connection.unsent.end(), notice.begin(), notice.end());
            }
        }
        // Clients accepted now are not in order, so they get their first read on the next turn.
        if (entries[0].readable)
            AcceptClients();
        for (size_t i = 0; i < order.size(); ++i) {
            auto found = state_->connections.find(order[i]);
            if (found == state_->connections.end())
                continue;
            Connection& connection = found->second;
            const net::WaitEntry& entry = entries[i + 1];
            bool keep = true;
            if (entry.readable)
                keep = ReadFrom(connection);
            // Writing straight after reading sends fresh answers without waiting for another turn.
            if (keep && !connection.unsent.empty())
                keep = WriteTo(connection);
            if (!keep) {
                state_->hub.RemoveClient(connection.id);
                net::Close(connection.socket);
                state_->connections.erase(found);
            }
        }
        clientCount_ = state_->connections.size();
    }
}

void SdkServer::AcceptClients()
{
    // Accept is repeated until it returns no handle, so every queued connection is taken in this
    // turn.
    for (;;) {
        const net::Handle socket = net::Accept(listener_);
        if (socket == net::kNoHandle)
            return;
        if (state_->connections.size() >= options_.maxClients) {
            // Taken from the queue and closed at once: a refused client learns it now instead of
            // waiting in the backlog.
            ++refused_;
            net::Close(socket);
            continue;
        }
        const SdkHub::ClientId id = state_->nextId++;
        state_->connections[id] = Connection{socket, id, {}};
        state_->hub.AddClient(id);
    }
}

bool SdkServer::ReadFrom(Connection& connection)
{
    // One piece per turn: a flooding client cannot keep the others waiting.
    std::vector<uint8_t>& buffer = state_->readBuffer;
    const net::IoResult got = net::Receive(connection.socket, buffer.data(), buffer.size());
    // A closed or failed read drops the connection; WouldBlock keeps it with nothing read.
    if (got.status == net::IoStatus::Closed || got.status == net::IoStatus::Failed)
        return false;
    if (got.status == net::IoStatus::WouldBlock)
        return true;
    state_->hub.Receive(connection.id, std::span<const uint8_t>(buffer.data(), got.bytes));
    std::vector<uint8_t> answers = state_->hub.TakeOutput(connection.id);
    connection.unsent.insert(connection.unsent.end(), answers.begin(), answers.end());
    // A client whose unread answers exceed maxPendingOutput is dropped.
    return connection.unsent.size() <= options_.maxPendingOutput;
}

bool SdkServer::WriteTo(Connection& connection)
{
    while (!connection.unsent.empty()) {
        const net::IoResult sent = net::Send(connection.socket, connection.unsent.data(), connection.unsent.size());
        if (sent.status == net::IoStatus::Failed)
            return false;
        // A partial send keeps the rest for a later turn; a zero-byte send stops the loop instead
        // of retrying forever.
        if (sent.status == net::IoStatus::WouldBlock || sent.bytes == 0)
            break;
        // Sent bytes are removed from the front, so the rest keeps its order.
        connection.unsent.erase(connection.unsent.begin(), connection.unsent.begin() + static_cast<std::ptrdiff_t>(sent.bytes));
    }
    return connection.unsent.size() <= options_.maxPendingOutput;
}

} // namespace t47::sdk
