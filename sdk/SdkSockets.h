#pragma once
// The little the SDK server needs of the platform's sockets: a listening TCP socket, accepted
// connections that never block, a wait on several of them at once that a second thread can cut
// short, and a name for the server's thread. PosixSockets.cpp implements it on POSIX sockets and
// poll(); a winsock version is one more file beside it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace t47::sdk::net {

using Handle = intptr_t;
inline constexpr Handle kNoHandle = -1;

/// What a receive or send did: moved bytes (> 0), the peer closed, nothing to do now, failed.
enum class IoStatus { Done, Closed, WouldBlock, Failed };
struct IoResult
{
    IoStatus status = IoStatus::Failed;
    size_t bytes = 0;
};

/// A non-blocking listening socket on `address` (numeric IPv4) and `port` (0: any free port).
/// On failure the handle is kNoHandle and `error` says why.
struct ListenResult
{
    Handle handle = kNoHandle;
    uint16_t port = 0;
    std::string error;
};
ListenResult Listen(const std::string& address, uint16_t port, int backlog);

/// A waiting connection, made non-blocking, or kNoHandle when none waits.
Handle Accept(Handle listener);
IoResult Receive(Handle socket, uint8_t* buffer, size_t size);
IoResult Send(Handle socket, const uint8_t* bytes, size_t size);
void Close(Handle socket);

/// Cuts a Wait short from any thread.
class Waker
{
  public:
    virtual ~Waker() = default;
    virtual bool Valid() const = 0;
    /// Safe from any thread, any number of times; the waiting thread wakes once.
    virtual void Wake() = 0;
};
std::unique_ptr<Waker> MakeWaker();

struct WaitEntry
{
    Handle handle = kNoHandle;
    bool wantWrite = false;
    // results
    bool readable = false; ///< also set when the peer closed or the socket failed
    bool writable = false;
};
/// Waits, without a time limit, until one entry is ready or `waker` is woken (and clears it).
/// Returns false when the wait itself failed.
bool Wait(std::vector<WaitEntry>& entries, Waker& waker);

void NameThisThread(const char* name);

} // namespace t47::sdk::net
