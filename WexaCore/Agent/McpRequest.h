#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <optional>

// One HTTP/1.1 request to the MCP server, read from the bytes a connection has received so far.
// Only the headers the server decides by are kept. The body comes by Content-Length or in chunks
// (Transfer-Encoding: chunked). A reader of untrusted bytes: it never reads past what it was
// given and never takes a body longer than bodyCap.
struct McpRequest
{
    // Bytes a connection may send before it is refused.
    static constexpr qsizetype bufferCap = 1114112;
    // The largest body taken.
    static constexpr qsizetype bodyCap = 1048576;

    enum class Reading {
        // More bytes are needed.
        incomplete,
        // A whole request: head and Content-Length bytes of body, or the chunks to the last one
        // and its trailer.
        complete,
        // The bytes cannot be a request (no method and path, a negative length, a transfer
        // coding other than chunked, a chunk that is not one).
        malformed,
        // The declared body, or the chunks so far, are longer than bodyCap.
        tooLarge,
    };

    QByteArray method;
    QByteArray path;
    // The credentials after the Bearer scheme (in any letter case) of the Authorization header;
    // empty without one.
    QByteArray token;
    // The values of the Origin and Host headers in the order sent: none, one, or, from a client
    // that repeats the header, several, which the server refuses rather than pick one of.
    QByteArrayList origins;
    QByteArrayList hosts;
    QByteArray body;

    struct Parsed;

    // Reads the bytes received so far. Header names match in any letter case; of two headers
    // of the same name the last counts, but for Origin and Host, which keep every value. A
    // Content-Length that is not a number reads as 0; a chunked body is read whatever
    // Content-Length says.
    static Parsed parse(const QByteArray &received);
};

struct McpRequest::Parsed
{
    Reading reading = Reading::incomplete;
    // Set when the reading is complete.
    std::optional<McpRequest> request;
};
