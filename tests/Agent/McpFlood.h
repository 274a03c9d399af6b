#pragma once

// A flood of connections to a server on this machine that never finish a request, as a local
// program without the token could send: each connection sends a request line and, dripping, one
// more byte of a header every few milliseconds, and one the server closes is opened again at
// once, so that the flood keeps its connections up. Raw non-blocking sockets and poll(), for a
// process of its own, so the server's thread does nothing of the flood's.

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace McpFlood {

enum class Kind {
    // The request line, then nothing.
    requestLine,
    // The request line, then a byte of a header every dripMs.
    drip,
};

inline constexpr int dripMs = 20;

// What the flood did.
struct Tally
{
    // Connections the server closed, each opened again.
    long closed = 0;
};

namespace Detail {

struct Connection
{
    int fd = -1;
    bool connected = false;
};

inline void open(Connection &connection, std::uint16_t port)
{
    connection.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    connection.connected = false;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connection.fd >= 0)
        ::connect(connection.fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
}

inline void send(const Connection &connection, const char *bytes, size_t size)
{
    ::send(connection.fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Reads what came; false once the server has closed the connection.
inline bool drain(const Connection &connection)
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::recv(connection.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0)
            continue;
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
    }
}

} // namespace Detail

// Keeps `count` connections to the port until `stop` is readable or closed; writes one byte to
// `ready` once `count` connections have been made.
inline Tally run(std::uint16_t port, int count, Kind kind, int stop, int ready)
{
    using namespace std::chrono;
    static constexpr char requestLine[] = "POST /mcp HTTP/1.1\r\nX-Drip: ";
    std::vector<Detail::Connection> connections(static_cast<size_t>(count));
    for (Detail::Connection &connection : connections)
        Detail::open(connection, port);
    Tally tally;
    int connected = 0;
    bool told = false;
    auto nextDrip = steady_clock::now() + milliseconds(dripMs);
    std::vector<pollfd> polled(connections.size() + 1);
    for (;;) {
        for (size_t i = 0; i < connections.size(); ++i)
            polled[i] = {connections[i].fd, short(connections[i].connected ? POLLIN : POLLOUT), 0};
        polled.back() = {stop, POLLIN, 0};
        const int waitMs = kind == Kind::drip ? dripMs : 200;
        if (::poll(polled.data(), nfds_t(polled.size()), waitMs) < 0 && errno != EINTR)
            break;
        if (polled.back().revents != 0)
            break;
        for (size_t i = 0; i < connections.size(); ++i) {
            Detail::Connection &connection = connections[i];
            const short events = polled[i].revents;
            if (events == 0)
                continue;
            bool lost = false;
            if (!connection.connected) {
                int failure = 0;
                socklen_t length = sizeof failure;
                ::getsockopt(connection.fd, SOL_SOCKET, SO_ERROR, &failure, &length);
                if (failure == 0 && (events & POLLOUT)) {
                    connection.connected = true;
                    Detail::send(connection, requestLine, sizeof requestLine - 1);
                    if (++connected >= count && !told)
                        told = ::write(ready, "r", 1) == 1;
                } else {
                    lost = true;
                }
            } else {
                lost = !Detail::drain(connection);
            }
            if (lost) {
                ::close(connection.fd);
                Detail::open(connection, port);
                ++tally.closed;
            }
        }
        if (kind == Kind::drip && steady_clock::now() >= nextDrip) {
            for (const Detail::Connection &connection : connections) {
                if (connection.connected)
                    Detail::send(connection, "a", 1);
            }
            nextDrip = steady_clock::now() + milliseconds(dripMs);
        }
    }
    for (const Detail::Connection &connection : connections)
        ::close(connection.fd);
    return tally;
}

} // namespace McpFlood
