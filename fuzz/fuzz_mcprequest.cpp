// Reads any bytes as what a connection to the MCP server has received so far: the request
// reader must never read past them, never take a body over its cap, and the Host and Origin
// checks must take whatever head it kept.
#include "FuzzInput.h"

#include "WexaCore/Agent/McpConnection.h"
#include "WexaCore/Agent/McpRequest.h"

namespace {

// A body sent in chunks reaches the reader with each chunk's size line between its pieces, so
// what it reads is the received bytes' data in order, not one run of them.
bool readInOrder(const QByteArray &body, const QByteArray &received)
{
    qsizetype at = 0;
    for (const char byte : body) {
        at = received.indexOf(byte, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray received = fuzzInput(data, size);
    const McpRequest::Parsed parsed = McpRequest::parse(received);
    if (parsed.request.has_value() != (parsed.reading == McpRequest::Reading::complete))
        std::abort();
    if (!parsed.request)
        return 0;
    const McpRequest &request = *parsed.request;
    if (request.body.size() > McpRequest::bodyCap || !readInOrder(request.body, received))
        std::abort();
    for (const QByteArray &host : request.hosts)
        (void)McpConnection::isOwnHost(host, 47100);
    for (const QByteArray &origin : request.origins)
        (void)McpConnection::isLoopbackOrigin(origin);
    return 0;
}
