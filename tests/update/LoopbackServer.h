#pragma once
// A small HTTP (and HTTPS) server on 127.0.0.1 inside the test binary, for the update client and
// check. Each connection gets one request and one answer chosen by the test's handler (more when
// the answer keeps the connection alive); an answer can also be withheld (the server stalls until
// it stops) or be the close of the connection.
// HTTPS uses a self-signed certificate made with the openssl command when the test runs.

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace t47::test {

struct HttpRequestSeen
{
    std::string requestLine; ///< "POST /api/updates HTTP/1.1"
    std::string headers;     ///< every header line, "\r\n" separated
    std::string body;

    bool HasHeader(const std::string& line) const { return headers.find(line + "\r\n") != std::string::npos; }
};

struct HttpReply
{
    int status = 200;
    std::string body;
    bool stall = false;       ///< never answer (until the server stops)
    bool hangUp = false;      ///< close the connection without a word
    bool keepAlive = false;   ///< offer the connection for further requests, as most servers do
};

/// A self-signed certificate for 127.0.0.1 in `folder` ("cert.pem", "key.pem"); false when the
/// openssl command failed.
inline bool MakeSelfSignedCertificate(const std::filesystem::path& folder)
{
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                                "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
                                (folder / "key.pem").string() + "' -out '" + (folder / "cert.pem").string() +
                                "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(folder / "cert.pem");
}

class LoopbackServer
{
  public:
    using Handler = std::function<HttpReply(const HttpRequestSeen&)>;

    /// Plain HTTP, or HTTPS with the certificate files in `tlsFolder`.
    explicit LoopbackServer(Handler handler, const std::filesystem::path& tlsFolder = {}) : handler_(std::move(handler))
    {
        std::signal(SIGPIPE, SIG_IGN);
        if (!tlsFolder.empty()) {
            tls_ = SSL_CTX_new(TLS_server_method());
            SSL_CTX_use_certificate_file(tls_, (tlsFolder / "cert.pem").c_str(), SSL_FILETYPE_PEM);
            SSL_CTX_use_PrivateKey_file(tls_, (tlsFolder / "key.pem").c_str(), SSL_FILETYPE_PEM);
        }
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }

    ~LoopbackServer() { Stop(); }

    void Stop()
    {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            stopping_ = true;
            for (int fd : connections_)
                ::shutdown(fd, SHUT_RDWR);
        }
        stalled_.notify_all();
        ::shutdown(listener_, SHUT_RDWR);
        acceptor_.join();
        for (std::thread& worker : workers_)
            worker.join();
        ::close(listener_);
        if (tls_ != nullptr)
            SSL_CTX_free(tls_);
    }

    int Port() const { return port_; }
    std::string Address() const { return std::string(tls_ != nullptr ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_); }

    std::vector<HttpRequestSeen> Requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    /// Connections that reached the server (with or without a complete request).
    int Connections() const { return connectionCount_; }
    /// Connections whose client went away while the server was stalling.
    int StallsEndedByClient() const { return stallsEndedByClient_; }
    /// A request is being held without answer now.
    bool Stalling() const
    {
        std::lock_guard lock(mutex_);
        return stalling_ > 0;
    }
    /// Blocks until a request is stalling (a test closes the window then).
    void WaitForStall()
    {
        std::unique_lock lock(mutex_);
        stalled_.wait(lock, [this] { return stalling_ > 0 || stopping_; });
    }

  private:
    struct Link
    {
        int fd;
        SSL* ssl;
        long Read(char* buffer, size_t size) const
        {
            return ssl != nullptr ? SSL_read(ssl, buffer, static_cast<int>(size)) : ::recv(fd, buffer, size, 0);
        }
        bool Write(const std::string& data) const
        {
            size_t sent = 0;
            while (sent < data.size()) {
                const long n = ssl != nullptr ? SSL_write(ssl, data.data() + sent, static_cast<int>(data.size() - sent))
                                              : ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    return false;
                sent += static_cast<size_t>(n);
            }
            return true;
        }
    };

    void AcceptLoop()
    {
        for (;;) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0)
                return;
            std::lock_guard lock(mutex_);
            if (stopping_) {
                ::close(fd);
                return;
            }
            ++connectionCount_;
            connections_.push_back(fd);
            workers_.emplace_back([this, fd] { Serve(fd); });
        }
    }

    void Serve(int fd)
    {
        SSL* ssl = nullptr;
        if (tls_ != nullptr) {
            ssl = SSL_new(tls_);
            SSL_set_fd(ssl, fd);
            if (SSL_accept(ssl) <= 0) {
                SSL_free(ssl);
                Forget(fd);
                return;
            }
        }
        const Link link{fd, ssl};
        HttpRequestSeen request;
        // One request per connection, unless the reply keeps the connection for the next one.
        while (ReadRequest(link, request)) {
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
            const HttpReply reply = handler_(request);
            if (reply.stall) {
                Stall(fd);
                break;
            }
            if (reply.hangUp)
                break;
            const std::string connection = reply.keepAlive ? "keep-alive" : "close";
            if (!link.Write("HTTP/1.1 " + std::to_string(reply.status) + " Answer\r\nContent-Type: application/json\r\n"
                            "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: " + connection +
                            "\r\n\r\n" + reply.body) ||
                !reply.keepAlive)
                break;
            request = {};
        }
        if (ssl != nullptr) {
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        Forget(fd);
    }

    /// Closes a connection that Stop must no longer shut down (its number may be reused).
    void Forget(int fd)
    {
        std::lock_guard lock(mutex_);
        std::erase(connections_, fd);
        ::close(fd);
    }

    static bool ReadRequest(const Link& link, HttpRequestSeen& request)
    {
        std::string data;
        char buffer[4096];
        size_t headerEnd;
        while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
            const long n = link.Read(buffer, sizeof buffer);
            if (n <= 0)
                return false;
            data.append(buffer, static_cast<size_t>(n));
        }
        const size_t lineEnd = data.find("\r\n");
        request.requestLine = data.substr(0, lineEnd);
        request.headers = data.substr(lineEnd + 2, headerEnd - lineEnd);
        size_t length = 0;
        if (const size_t at = request.headers.find("Content-Length: "); at != std::string::npos)
            length = std::stoul(request.headers.substr(at + 16));
        request.body = data.substr(headerEnd + 4);
        while (request.body.size() < length) {
            const long n = link.Read(buffer, sizeof buffer);
            if (n <= 0)
                return false;
            request.body.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }

    /// Holds the connection without answering until the client leaves or the server stops.
    void Stall(int fd)
    {
        {
            std::lock_guard lock(mutex_);
            ++stalling_;
        }
        stalled_.notify_all();
        char byte;
        // recv returns 0 when the client closes, or fails when Stop shuts the socket down.
        const long n = ::recv(fd, &byte, 1, 0);
        std::lock_guard lock(mutex_);
        --stalling_;
        if (n == 0 && !stopping_)
            ++stallsEndedByClient_;
    }

    Handler handler_;
    SSL_CTX* tls_ = nullptr;
    int listener_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    std::vector<std::thread> workers_;
    std::vector<int> connections_;
    std::vector<HttpRequestSeen> requests_;
    mutable std::mutex mutex_;
    std::condition_variable stalled_;
    int stalling_ = 0;
    bool stopping_ = false;
    std::atomic<int> connectionCount_{0};
    std::atomic<int> stallsEndedByClient_{0};
};

} // namespace t47::test
