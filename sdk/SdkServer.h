#pragma once
// The OpenRGB SDK server: a TCP listener (127.0.0.1 unless told otherwise) and one thread that
// waits on the listener, every client and a stop descriptor at once, reads what has come, lets
// the hub answer and writes the answers back. No socket ever blocks the thread: a client that
// stops mid-packet only keeps its half packet, one that floods is read a piece per turn beside
// the others, one that does not read its answers is dropped once they pile up.

#include "sdk/SdkDevices.h"
#include "sdk/SdkProtocol.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace t47::sdk {

namespace net {
class Waker;
}

struct SdkServerOptions
{
    std::string address = "127.0.0.1"; ///< another address lets other machines in: no authentication
    uint16_t port = kDefaultPort;       ///< 0: any free port (tests)
    size_t maxClients = 16;
    size_t maxPendingOutput = 4 * 1024 * 1024; ///< answers a client leaves unread before it is dropped
    size_t readChunk = 16 * 1024;              ///< bytes taken from one client per turn
};

class SdkServer
{
  public:
    SdkServer(SdkDevices& devices, SdkServerOptions options = {});
    ~SdkServer();
    SdkServer(const SdkServer&) = delete;
    SdkServer& operator=(const SdkServer&) = delete;

    /// Listens and starts the thread. False (with the reason in `error`) when the address cannot
    /// be had, e.g. the port is taken.
    bool Start(std::string* error = nullptr);
    /// Closes every connection (devices driven in Direct mode return to their effects) and
    /// returns once the thread has ended.
    void Stop();
    bool Running() const { return thread_.joinable(); }
    uint16_t Port() const { return port_; }

    size_t ClientCount() const { return clientCount_; }
    /// Connections refused because the cap was reached (for tests).
    uint64_t RefusedClients() const { return refused_; }

  private:
    struct Connection;
    void Run();
    void AcceptClients();
    /// False when the connection is to be closed.
    bool ReadFrom(Connection& connection);
    bool WriteTo(Connection& connection);

    SdkDevices& devices_;
    SdkServerOptions options_;
    std::unique_ptr<net::Waker> waker_;
    intptr_t listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> devicesChanged_{false};
    std::atomic<size_t> clientCount_{0};
    std::atomic<uint64_t> refused_{0};
    std::thread thread_;

    // The thread's own state.
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace t47::sdk
