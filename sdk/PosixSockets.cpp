// The SDK server's sockets on POSIX: BSD sockets, poll() and a self-pipe for waking.

#include "sdk/SdkSockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace t47::sdk::net {

namespace {

bool MakeNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL, 0);
    // The old flags are read first, so O_NONBLOCK is added without clearing the others.
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

class PipeWaker final : public Waker
{
  public:
    PipeWaker()
    {
        // Both ends are non-blocking and close-on-exec. On failure both stay -1 and Valid reports
        // false.
        if (::pipe2(fds_, O_NONBLOCK | O_CLOEXEC) != 0)
            fds_[0] = fds_[1] = -1;
    }
    ~PipeWaker() override
    {
        for (int fd : fds_)
            if (fd >= 0)
                ::close(fd);
    }
    bool Valid() const override { return fds_[0] >= 0; }
    void Wake() override
    {
        const uint8_t byte = 1;
        // A full pipe already wakes the waiter: a failed write loses nothing.
        [[maybe_unused]] const ssize_t written = ::write(fds_[1], &byte, 1);
    }
    int ReadEnd() const { return fds_[0]; }
    // Reads until read fails with EAGAIN on the non-blocking end, so poll stops reporting the pipe
    // as readable.
    void Drain()
    {
        uint8_t bytes[64];
        while (::read(fds_[0], bytes, sizeof bytes) > 0) {
        }
    }

  private:
    int fds_[2] = {-1, -1};
};

} // namespace

ListenResult Listen(const std::string& address, uint16_t port, int backlog)
{
    ListenResult result;
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    // Only dotted IPv4 text is taken. With port 0 the system chooses, and getsockname below reads
    // back the port actually bound.
    if (::inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1) {
        result.error = "not an IPv4 address: " + address;
        return result;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        result.error = std::strerror(errno);
        return result;
    }
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    socklen_t length = sizeof where;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || ::listen(fd, backlog) != 0 ||
        !MakeNonBlocking(fd) || ::getsockname(fd, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
        // errno is read before close, which could change it.
        result.error = std::strerror(errno);
        ::close(fd);
        return result;
    }
    result.handle = fd;
    result.port = ntohs(where.sin_port);
    return result;
}

Handle Accept(Handle listener)
{
    // Gives kNoHandle both when no connection is waiting and on error.
    const int fd = ::accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return kNoHandle;
    // Frames are small and wanted now, not gathered.
    const int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    return fd;
}

IoResult Receive(Handle socket, uint8_t* buffer, size_t size)
{
    const ssize_t got = ::recv(static_cast<int>(socket), buffer, size, 0);
    if (got > 0)
        return {IoStatus::Done, static_cast<size_t>(got)};
    // A read of 0 bytes means the peer closed its side.
    if (got == 0)
        return {IoStatus::Closed, 0};
    // EINTR is reported as WouldBlock, so the caller simply tries again after its next Wait.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return {IoStatus::WouldBlock, 0};
    return {IoStatus::Failed, 0};
}

IoResult Send(Handle socket, const uint8_t* bytes, size_t size)
{
    // A peer gone while we write must not raise SIGPIPE in the whole program.
    const ssize_t sent = ::send(static_cast<int>(socket), bytes, size, MSG_NOSIGNAL);
    if (sent >= 0)
        return {IoStatus::Done, static_cast<size_t>(sent)};
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return {IoStatus::WouldBlock, 0};
    return {IoStatus::Failed, 0};
}

void Close(Handle socket)
{
    if (socket != kNoHandle)
        ::close(static_cast<int>(socket));
}

std::unique_ptr<Waker> MakeWaker()
{
    return std::make_unique<PipeWaker>();
}

bool Wait(std::vector<WaitEntry>& entries, Waker& waker)
{
    // The waker must have come from MakeWaker. The pipe takes slot 0, and entry i takes slot i+1.
    auto& pipe = static_cast<PipeWaker&>(waker);
    std::vector<pollfd> fds;
    fds.reserve(entries.size() + 1);
    fds.push_back({pipe.ReadEnd(), POLLIN, 0});
    for (const WaitEntry& entry : entries)
        fds.push_back({static_cast<int>(entry.handle), static_cast<short>(POLLIN | (entry.wantWrite ? POLLOUT : 0)), 0});
    int ready = 0;
    do {
        // Blocks with no timeout until a socket or the waker is ready. An interrupted poll is
        // retried.
        ready = ::poll(fds.data(), fds.size(), -1);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0)
        return false;
    if (fds[0].revents != 0)
        pipe.Drain();
    for (size_t i = 0; i < entries.size(); ++i) {
        const short events = fds[i + 1].revents;
        // Hangup, error and invalid-handle events count as readable, so the caller's next Receive
        // reports Closed or Failed.
        entries[i].readable = (events & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
        entries[i].writable = (events & POLLOUT) != 0;
    }
    return true;
}

void NameThisThread(const char* name)
{
    // Linux thread names hold at most 15 characters plus the terminator, and a longer name would
    // fail, so it is cut to fit.
    char cut[16] = {};
    std::strncpy(cut, name, sizeof cut - 1);
    ::pthread_setname_np(::pthread_self(), cut);
}

} // namespace t47::sdk::net
