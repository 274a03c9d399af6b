#include "WexaCore/Agent/McpConnection.h"

#include "WexaCore/Agent/McpProtocol.h"
#include "WexaCore/Agent/McpToken.h"

#include <QTcpSocket>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace {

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

bool isLoopbackName(const QString &host)
{
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost")
        || host == QLatin1String("::1");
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
    const QUrl url(QStringLiteral("http://") + QString::fromLatin1(host), QUrl::StrictMode);
    return url.isValid() && url.userInfo().isEmpty() && url.path().isEmpty() && !url.hasQuery()
        && !url.hasFragment() && url.port() == port && isLoopbackName(url.host());
}

bool McpConnection::isLoopbackOrigin(const QByteArray &origin)
{
    const QUrl url(QString::fromLatin1(origin), QUrl::StrictMode);
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && url.userInfo().isEmpty() && isLoopbackName(url.host());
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
        m_taken = true;
        m_deadline.stop();
        m_buffer.clear();
        decide(std::move(*parsed.request));
        return;
    }
}

void McpConnection::decide(McpRequest request)
{
    if (!request.host || !isOwnHost(*request.host, m_socket->localPort())) {
        answer(403, QByteArrayLiteral("{\"error\":\"host not allowed\"}"));
        return;
    }
    if (request.origin && !isLoopbackOrigin(*request.origin)) {
        answer(403, QByteArrayLiteral("{\"error\":\"origin not allowed\"}"));
        return;
    }
    if (!request.path.startsWith("/mcp")) {
        answer(404, QByteArrayLiteral("{\"error\":\"not found\"}"));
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
    if (m_settings.token.isEmpty()
        || !McpToken::constantTimeEqual(request.token, m_settings.token)) {
        answer(401, QByteArrayLiteral("{\"error\":\"missing or wrong bearer token\"}"));
        return;
    }
    if (request.body.isEmpty()) {
        answer(400, QByteArrayLiteral("{\"error\":\"empty body\"}"));
        return;
    }
    // Closing the connection before the reply drops the reply and cancels the caller: a tool
    // that has started finishes, but what waits on that caller (a question, a command) ends.
    QCoro::connect(
        MCP::respond(std::move(request.body), m_settings.host, m_settings.version, m_caller), this,
        [this](const std::optional<QByteArray> &reply) {
            if (reply)
                answer(200, *reply);
            else
                answer(202, {});
        });
}

void McpConnection::answer(int status, const QByteArray &body)
{
    m_taken = true;
    m_answered = true;
    m_deadline.stop();
    m_socket->write(response(status, body));
    m_socket->disconnectFromHost();
}

void McpConnection::hungUp()
{
    if (!m_answered)
        m_caller.cancel->cancel();
    deleteLater();
}
