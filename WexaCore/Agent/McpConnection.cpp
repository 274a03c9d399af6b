#include "WexaCore/Agent/McpConnection.h"

#include "WexaCore/Agent/McpProtocol.h"
#include "WexaCore/Agent/McpToken.h"

#include <QTcpSocket>

#include <qcoro/qcorotask.h>

#include <charconv>
#include <optional>

namespace {

QByteArray tooManyConnections()
{
    return QByteArrayLiteral(R"({"error":"too many connections"})");
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 202:
        return "Accepted";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 413:
        return "Payload Too Large";
    default:
        return "Unavailable";
    }
}

// Compared as text: a parser that reads other spellings of an address (QUrl reads 2130706433 as
// 127.0.0.1) would let names through that the server never gave out.
bool isLoopbackName(QByteArrayView host)
{
    return host == "127.0.0.1" || host.compare("localhost", Qt::CaseInsensitive) == 0
        || host == "[::1]";
}

struct Authority
{
    QByteArrayView host;
    // What follows the colon; none without one.
    std::optional<QByteArrayView> port;
};

// Splits "host:port"; a bracketed IPv6 host keeps its brackets.
std::optional<Authority> splitAuthority(QByteArrayView text)
{
    qsizetype hostEnd = text.indexOf(':');
    if (text.startsWith('[')) {
        hostEnd = text.indexOf(']');
        if (hostEnd < 0)
            return std::nullopt;
        ++hostEnd;
    }
    if (hostEnd < 0 || hostEnd == text.size())
        return Authority {text, std::nullopt};
    if (text[hostEnd] != ':')
        return std::nullopt;
    return Authority {text.first(hostEnd), text.sliced(hostEnd + 1)};
}

bool isPortNumber(QByteArrayView text)
{
    quint16 port = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), port);
    return !text.isEmpty() && failure == std::errc() && end == text.data() + text.size();
}

// The MCP endpoint, with or without a query.
bool isEndpoint(const QByteArray &path)
{
    return path == "/mcp" || path.startsWith("/mcp?");
}

} // namespace

McpConnection::McpConnection(QTcpSocket *socket, Settings settings, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_settings(std::move(settings))
{
    m_socket->setParent(this);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this,
        [this] { answer(408, QByteArrayLiteral("{\"error\":\"request not finished in time\"}")); });
    connect(m_socket, &QTcpSocket::readyRead, this, &McpConnection::read);
    connect(m_socket, &QTcpSocket::disconnected, this, &McpConnection::hungUp);
    // A connection the listener held until there was room may have closed meanwhile, with no
    // one to hear it.
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        hungUp();
        return;
    }
    m_deadline.start(m_settings.requestTimeoutMs);
    read();
}

QByteArray McpConnection::response(int status, const QByteArray &body)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status)
        + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
}

bool McpConnection::isOwnHost(const QByteArray &host, quint16 port)
{
    const std::optional<Authority> authority = splitAuthority(host);
    return authority && isLoopbackName(authority->host) && authority->port
        && *authority->port == QByteArray::number(port);
}

bool McpConnection::isLoopbackOrigin(const QByteArray &origin)
{
    QByteArrayView rest = origin;
    if (rest.startsWith("http://"))
        rest = rest.sliced(7);
    else if (rest.startsWith("https://"))
        rest = rest.sliced(8);
    else
        return false;
    const std::optional<Authority> authority = splitAuthority(rest);
    return authority && isLoopbackName(authority->host)
        && (!authority->port || isPortNumber(*authority->port));
}

void McpConnection::catchUp()
{
    // A wait of no time: it reads what is there, and its readyRead comes to read() now.
    if (waiting())
        m_socket->waitForReadyRead(0);
}

void McpConnection::take()
{
    if (m_taken)
        return;
    m_taken = true;
    m_deadline.stop();
    Q_EMIT stoppedWaiting();
}

void McpConnection::turnAway()
{
    if (waiting())
        answer(503, tooManyConnections());
}

void McpConnection::read()
{
    if (m_taken)
        return;
    m_buffer.append(m_socket->readAll());
    if (m_buffer.size() > McpRequest::bufferCap) {
        answer(413, QByteArrayLiteral("{\"error\":\"too large\"}"));
        return;
    }
    McpRequest::Parsed parsed = McpRequest::parse(m_buffer);
    switch (parsed.reading) {
    case McpRequest::Reading::incomplete:
        return;
    case McpRequest::Reading::malformed:
        answer(400, QByteArrayLiteral("{\"error\":\"not an HTTP request\"}"));
        return;
    case McpRequest::Reading::tooLarge:
        answer(413, QByteArrayLiteral("{\"error\":\"too large\"}"));
        return;
    case McpRequest::Reading::complete:
        take();
        m_buffer.clear();
        decide(std::move(*parsed.request));
        return;
    }
}

void McpConnection::decide(McpRequest request)
{
    // A header sent twice is refused whole: one of its values may be what the other hides.
    if (request.hosts.size() != 1 || !isOwnHost(request.hosts.first(), m_socket->localPort())) {
        answer(403, QByteArrayLiteral("{\"error\":\"host not allowed\"}"));
        return;
    }
    if (request.origins.size() > 1
        || (request.origins.size() == 1 && !isLoopbackOrigin(request.origins.first()))) {
        answer(403, QByteArrayLiteral("{\"error\":\"origin not allowed\"}"));
        return;
    }
    if (!isEndpoint(request.path)) {
        answer(404, QByteArrayLiteral("{\"error\":\"not found\"}"));
        return;
    }
    if (m_settings.token.isEmpty()
        || !McpToken::constantTimeEqual(request.token, m_settings.token)) {
        answer(401, QByteArrayLiteral("{\"error\":\"missing or wrong bearer token\"}"));
        return;
    }
    if (request.method == "DELETE") {
        answer(200, {});
        return;
    }
    if (request.method != "POST") {
        answer(405, {});
        return;
    }
    if (request.body.isEmpty()) {
        answer(400, QByteArrayLiteral("{\"error\":\"empty body\"}"));
        return;
    }
    if (!m_settings.admit(this)) {
        answer(503, tooManyConnections());
        return;
    }
    // Closing the connection before the reply drops the reply and cancels the caller: a tool
    // that has started finishes, but what waits on that caller (a question, a command) ends.
    QCoro::connect(McpProtocol::respond(
                       std::move(request.body), m_settings.host, m_settings.version, m_caller),
        this, [this](const std::optional<QByteArray> &reply) {
            if (reply)
                answer(200, *reply);
            else
                answer(202, {});
        });
}

void McpConnection::answer(int status, const QByteArray &body)
{
    take();
    m_answered = true;
    m_socket->write(response(status, body));
    m_socket->disconnectFromHost();
}

void McpConnection::hungUp()
{
    if (!m_answered)
        m_caller.cancel->cancel();
    deleteLater();
}
