#include "WexaCore/Agent/MCPServer.h"

#include "AgentFixture.h"
#include "McpClient.h"
#include "TolvanTest.h"

#include "WexaCore/Agent/McpRequest.h"
#include "WexaCore/Agent/McpToken.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTcpServer>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QByteArray ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
const QByteArray pong = R"({"id":1,"jsonrpc":"2.0","result":{}})";

QByteArray post(const QByteArray &headers, const QByteArray &body, const QByteArray &path = "/mcp")
{
    return "POST " + path + " HTTP/1.1\r\n" + headers
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// A POST whose body comes in the given chunks.
QByteArray postChunked(const QByteArray &headers, const QList<QByteArray> &chunks)
{
    QByteArray request = "POST /mcp HTTP/1.1\r\n" + headers + "Transfer-Encoding: chunked\r\n\r\n";
    for (const QByteArray &chunk : chunks)
        request += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    return request + "0\r\n\r\n";
}

// Connections to the server, each keeping what it received.
class Clients
{
public:
    // Opens `count` connections; each sends `request` once connected, if not empty. They are
    // opened a few at a time, so none waits in a full listen queue.
    void open(quint16 port, int count, const QByteArray &request = {})
    {
        constexpr int batch = 16;
        for (int first = 0; first < count; first += batch) {
            for (int i = first; i < qMin(first + batch, count); ++i) {
                auto client = std::make_unique<Client>();
                Client *raw = client.get();
                QObject::connect(&raw->socket, &QTcpSocket::readyRead, &raw->socket,
                    [raw] { raw->received += raw->socket.readAll(); });
                if (!request.isEmpty())
                    QObject::connect(&raw->socket, &QTcpSocket::connected, &raw->socket,
                        [raw, request] { raw->socket.write(request); });
                raw->socket.connectToHost(QHostAddress::LocalHost, port);
                m_clients.push_back(std::move(client));
            }
            QVERIFY(QTest::qWaitFor([this] { return connecting() == 0; }, 5000));
        }
    }
    int closed() const { return count(QAbstractSocket::UnconnectedState); }
    // How many received a response with this status line.
    int answered(const QByteArray &status) const
    {
        return int(std::count_if(m_clients.begin(), m_clients.end(),
            [&](const auto &client) { return McpClient::statusLine(client->received) == status; }));
    }

private:
    struct Client
    {
        QTcpSocket socket;
        QByteArray received;
    };

    int count(QAbstractSocket::SocketState state) const
    {
        return int(std::count_if(m_clients.begin(), m_clients.end(),
            [state](const auto &client) { return client->socket.state() == state; }));
    }
    int connecting() const
    {
        return count(QAbstractSocket::HostLookupState) + count(QAbstractSocket::ConnectingState);
    }

    std::vector<std::unique_ptr<Client>> m_clients;
};

// A host whose commands take a while and keep the caller they ran for.
class SlowCommandHost : public FakeHost
{
public:
    using FakeHost::FakeHost;

    QCoro::Task<QString> runCommand(QString command, QString, ToolCaller caller) override
    {
        callers.append(caller);
        auto waiting = QCoro::sleepFor(std::chrono::milliseconds(600));
        co_await std::move(waiting);
        ++finished;
        co_return command;
    }

    QList<ToolCaller> callers;
    int finished = 0;
};

} // namespace

// A host whose commands wait until it lets them go.
class HeldCommandHost : public QObject, public FakeHost
{
    Q_OBJECT

public:
    HeldCommandHost(QString library, QString store)
        : FakeHost(std::move(library), std::move(store))
    { }

    QCoro::Task<QString> runCommand(QString command, QString, ToolCaller) override
    {
        ++started;
        auto release = qCoro(this, &HeldCommandHost::released);
        co_await std::move(release);
        co_return command;
    }

    int started = 0;

Q_SIGNALS:
    void released();
};

class McpServerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_world = std::make_unique<AgentFixture::World>();
        m_server = std::make_unique<MCPServer>();
        QCoro::waitFor(m_server->start(m_world->host.get(), 47100));
        QVERIFY2(m_server->running(), qPrintable(m_server->lastError().value_or(QString())));
        QCOMPARE(m_server->lastError(), std::nullopt);
        m_port = m_server->port();
        const QByteArray port = QByteArray::number(m_port);
        m_host = "Host: 127.0.0.1:" + port + "\r\n";
        m_auth = "Authorization: Bearer " + m_server->token().toUtf8() + "\r\n";
    }
    void cleanupTestCase()
    {
        m_server.reset();
        m_world.reset();
    }
    void cleanup() { m_server->setRequestTimeout(MCPServer::requestTimeoutMs); }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("body");
        const QByteArray port = QByteArray::number(m_port);
        const QByteArray &host = m_host;
        const QByteArray &auth = m_auth;
        const QByteArray token = m_server->token().toUtf8();
        QTest::newRow("ping") << post(host + auth, ping) << QByteArray("HTTP/1.1 200 OK") << pong;
        QTest::newRow("no token") << post(host, ping) << QByteArray("HTTP/1.1 401 Unauthorized")
                                  << QByteArray(R"({"error":"missing or wrong bearer token"})");
        QTest::newRow("wrong token")
            << post(host + "Authorization: Bearer " + token.left(token.size() - 1) + "x\r\n", ping)
            << QByteArray("HTTP/1.1 401 Unauthorized")
            << QByteArray(R"({"error":"missing or wrong bearer token"})");
        QTest::newRow("bearer in lower case")
            << post(host + "Authorization: bearer " + token + "\r\n", ping)
            << QByteArray("HTTP/1.1 200 OK") << pong;
        QTest::newRow("the last authorization counts")
            << post(host + "Authorization: Bearer nope\r\n" + auth, ping)
            << QByteArray("HTTP/1.1 200 OK") << pong;
        QTest::newRow("header names in any case") << ("POST /mcp HTTP/1.1\r\nhOsT: 127.0.0.1:"
            + port + "\r\nAUTHORIZATION: Bearer " + token
            + "\r\ncontent-LENGTH: " + QByteArray::number(ping.size()) + "\r\n\r\n" + ping)
                                                  << QByteArray("HTTP/1.1 200 OK") << pong;
        QTest::newRow("a foreign origin")
            << post(host + "Origin: https://evil.example\r\n" + auth, ping)
            << QByteArray("HTTP/1.1 403 Forbidden")
            << QByteArray(R"({"error":"origin not allowed"})");
        QTest::newRow("a null origin")
            << post(host + "Origin: null\r\n" + auth, ping) << QByteArray("HTTP/1.1 403 Forbidden")
            << QByteArray(R"({"error":"origin not allowed"})");
        QTest::newRow("a loopback origin")
            << post(host + "Origin: http://localhost:5173\r\n" + auth, ping)
            << QByteArray("HTTP/1.1 200 OK") << pong;
        QTest::newRow("a loopback address in decimal as the origin")
            << post(host + "Origin: http://2130706433:5173\r\n" + auth, ping)
            << QByteArray("HTTP/1.1 403 Forbidden")
            << QByteArray(R"({"error":"origin not allowed"})");
        QTest::newRow("a foreign origin before a loopback one")
            << post(host + "Origin: https://evil.example\r\nOrigin: http://localhost:5173\r\n"
                       + auth,
                   ping)
            << QByteArray("HTTP/1.1 403 Forbidden")
            << QByteArray(R"({"error":"origin not allowed"})");
        QTest::newRow("a rebound host name before the own host")
            << post("Host: evil.example:" + port + "\r\n" + host + auth, ping)
            << QByteArray("HTTP/1.1 403 Forbidden")
            << QByteArray(R"({"error":"host not allowed"})");
        QTest::newRow("a rebound host name")
            << post("Host: evil.example:" + port + "\r\n" + auth, ping)
            << QByteArray("HTTP/1.1 403 Forbidden")
            << QByteArray(R"({"error":"host not allowed"})");
        QTest::newRow("a loopback host on another port")
            << post("Host: 127.0.0.1:" + QByteArray::number(m_port + 1) + "\r\n" + auth, ping)
            << QByteArray("HTTP/1.1 403 Forbidden")
            << QByteArray(R"({"error":"host not allowed"})");
        QTest::newRow("no host") << post(auth, ping) << QByteArray("HTTP/1.1 403 Forbidden")
                                 << QByteArray(R"({"error":"host not allowed"})");
        QTest::newRow("localhost as the host")
            << post("Host: LocalHost:" + port + "\r\n" + auth, ping)
            << QByteArray("HTTP/1.1 200 OK") << pong;
        QTest::newRow("the IPv6 loopback as the host")
            << post("Host: [::1]:" + port + "\r\n" + auth, ping) << QByteArray("HTTP/1.1 200 OK")
            << pong;
        QTest::newRow("127.0.0.1 in decimal as the host")
            << post("Host: 2130706433:" + port + "\r\n" + auth, ping)
            << QByteArray("HTTP/1.1 403 Forbidden")
            << QByteArray(R"({"error":"host not allowed"})");
        QTest::newRow("127.0.0.1 shortened as the host")
            << post("Host: 127.1:" + port + "\r\n" + auth, ping)
            << QByteArray("HTTP/1.1 403 Forbidden")
            << QByteArray(R"({"error":"host not allowed"})");
        QTest::newRow("the port with a leading zero")
            << post("Host: 127.0.0.1:0" + port + "\r\n" + auth, ping)
            << QByteArray("HTTP/1.1 403 Forbidden")
            << QByteArray(R"({"error":"host not allowed"})");
        QTest::newRow("another path")
            << post(host + auth, ping, "/other") << QByteArray("HTTP/1.1 404 Not Found")
            << QByteArray(R"({"error":"not found"})");
        QTest::newRow("a path below /mcp")
            << post(host + auth, ping, "/mcp/anything?x=1") << QByteArray("HTTP/1.1 404 Not Found")
            << QByteArray(R"({"error":"not found"})");
        QTest::newRow("a path that begins with /mcp")
            << post(host + auth, ping, "/mcpx") << QByteArray("HTTP/1.1 404 Not Found")
            << QByteArray(R"({"error":"not found"})");
        QTest::newRow("a query after /mcp")
            << post(host + auth, ping, "/mcp?x=1") << QByteArray("HTTP/1.1 200 OK") << pong;
        QTest::newRow("GET") << ("GET /mcp HTTP/1.1\r\n" + host + auth + "\r\n")
                             << QByteArray("HTTP/1.1 405 Method Not Allowed") << QByteArray();
        QTest::newRow("GET without a token")
            << ("GET /mcp HTTP/1.1\r\n" + host + "\r\n") << QByteArray("HTTP/1.1 401 Unauthorized")
            << QByteArray(R"({"error":"missing or wrong bearer token"})");
        QTest::newRow("DELETE") << ("DELETE /mcp HTTP/1.1\r\n" + host + auth + "\r\n")
                                << QByteArray("HTTP/1.1 200 OK") << QByteArray();
        QTest::newRow("DELETE without a token")
            << ("DELETE /mcp HTTP/1.1\r\n" + host + "\r\n")
            << QByteArray("HTTP/1.1 401 Unauthorized")
            << QByteArray(R"({"error":"missing or wrong bearer token"})");
        QTest::newRow("a chunked body")
            << postChunked(host + auth, {ping.first(10), ping.sliced(10)})
            << QByteArray("HTTP/1.1 200 OK") << pong;
        QTest::newRow("a chunked body without a token")
            << postChunked(host, {ping}) << QByteArray("HTTP/1.1 401 Unauthorized")
            << QByteArray(R"({"error":"missing or wrong bearer token"})");
        QTest::newRow("a chunk over the cap") << ("POST /mcp HTTP/1.1\r\n" + host + auth
            + "Transfer-Encoding: chunked\r\n\r\n100001\r\n{")
                                              << QByteArray("HTTP/1.1 413 Payload Too Large")
                                              << QByteArray(R"({"error":"too large"})");
        QTest::newRow("no body") << ("POST /mcp HTTP/1.1\r\n" + host + auth + "\r\n")
                                 << QByteArray("HTTP/1.1 400 Bad Request")
                                 << QByteArray(R"({"error":"empty body"})");
        QTest::newRow("no body and no token")
            << ("POST /mcp HTTP/1.1\r\n" + host + "\r\n") << QByteArray("HTTP/1.1 401 Unauthorized")
            << QByteArray(R"({"error":"missing or wrong bearer token"})");
        QTest::newRow("a notification")
            << post(host + auth, R"({"jsonrpc":"2.0","method":"notifications/initialized"})")
            << QByteArray("HTTP/1.1 202 Accepted") << QByteArray();
        QTest::newRow("not JSON-RPC")
            << post(host + auth, "[]") << QByteArray("HTTP/1.1 200 OK")
            << QByteArray(
                   R"({"error":{"code":-32700,"message":"That is not JSON-RPC. Send one JSON object."},"id":null,"jsonrpc":"2.0"})");
        QTest::newRow("a declared body over the cap")
            << ("POST /mcp HTTP/1.1\r\n" + host + auth + "Content-Length: 2000000\r\n\r\n{")
            << QByteArray("HTTP/1.1 413 Payload Too Large")
            << QByteArray(R"({"error":"too large"})");
        QTest::newRow("a negative length")
            << ("POST /mcp HTTP/1.1\r\n" + host + auth + "Content-Length: -4\r\n\r\n")
            << QByteArray("HTTP/1.1 400 Bad Request")
            << QByteArray(R"({"error":"not an HTTP request"})");
        QTest::newRow("no request line")
            << QByteArray("\r\n\r\n") << QByteArray("HTTP/1.1 400 Bad Request")
            << QByteArray(R"({"error":"not an HTTP request"})");
    }
    void answers()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, body);
        const QByteArray response = McpClient::exchange(m_port, request);
        QCOMPARE(McpClient::statusLine(response), status);
        QCOMPARE(McpClient::body(response), body);
        QVERIFY2(response.contains("\r\nContent-Type: application/json\r\n"), response.constData());
        QVERIFY2(
            response.contains("\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n"),
            response.constData());
        QVERIFY2(response.contains("\r\nConnection: close\r\n\r\n"), response.constData());
    }

    // A head and body in several reads are put together; a length beyond what has come waits.
    void requestInPieces()
    {
        const QByteArray whole = post(m_host + m_auth, ping);
        QList<QByteArray> pieces;
        for (qsizetype at = 0; at < whole.size(); at += 9)
            pieces.append(whole.mid(at, 9));
        QCOMPARE(McpClient::body(McpClient::exchange(m_port, pieces)), pong);
    }

    // More bytes than a request may have, with no end of the head in sight.
    void endlessHeadIsRefused()
    {
        const QByteArray head = "POST /mcp HTTP/1.1\r\n" + m_host + "X-Fill: ";
        const QByteArray response = McpClient::exchange(
            m_port, head + QByteArray(McpRequest::bufferCap + 1 - head.size(), 'a'));
        QCOMPARE(McpClient::statusLine(response), QByteArray("HTTP/1.1 413 Payload Too Large"));
    }

    void unfinishedRequestIsClosedAfterTheTimeOut()
    {
        m_server->setRequestTimeout(300);
        QElapsedTimer clock;
        clock.start();
        const QByteArray response = McpClient::exchange(
            m_port, "POST /mcp HTTP/1.1\r\n" + m_host + "Content-Length: 50\r\n\r\n{", 5000);
        QCOMPARE(McpClient::statusLine(response), QByteArray("HTTP/1.1 408 Request Timeout"));
        QVERIFY2(clock.elapsed() >= 280 && clock.elapsed() < 3000,
            qPrintable(QString::number(clock.elapsed())));
        QTRY_COMPARE(m_server->openConnections(), 0);
    }

    // Connections that send nothing do not take a client's place nor keep the client out: past
    // the waiting cap the one waiting longest is closed for the newer one once it has had its
    // fair chance. Each left waiting is answered 408 and closed after the time-out.
    void idleConnectionsLeaveRoomForTheClient_data()
    {
        QTest::addColumn<int>("idle");
        QTest::newRow("more than the clients served") << MCPServer::maxConnections + 1;
        QTest::newRow("more than may wait") << MCPServer::maxWaitingConnections + 8;
    }
    void idleConnectionsLeaveRoomForTheClient()
    {
        QFETCH(int, idle);
        QElapsedTimer clock;
        clock.start();
        Clients idlers;
        idlers.open(m_port, idle);
        const int waiting = qMin(idle, MCPServer::maxWaitingConnections);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY2(idlers.closed() == idle - waiting && m_server->openConnections() == waiting,
            qPrintable(QStringLiteral("%1 closed, %2 open")
                           .arg(idlers.closed())
                           .arg(m_server->openConnections())));

        QCOMPARE(McpClient::body(McpClient::exchange(m_port, post(m_host + m_auth, ping))), pong);
        const int turnedAway = idle - waiting + (idle >= MCPServer::maxWaitingConnections ? 1 : 0);
        QTRY_COMPARE(idlers.closed(), turnedAway);
        QCOMPARE(idlers.answered("HTTP/1.1 503 Unavailable"), turnedAway);
        QVERIFY2(clock.elapsed() < MCPServer::requestTimeoutMs * 9 / 10,
            qPrintable(QString::number(clock.elapsed())));

        QTRY_COMPARE_WITH_TIMEOUT(idlers.closed(), idle, MCPServer::requestTimeoutMs + 5000);
        QVERIFY2(clock.elapsed() >= MCPServer::requestTimeoutMs * 9 / 10,
            qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(idlers.answered("HTTP/1.1 408 Request Timeout"), idle - turnedAway);
        QTRY_COMPARE(m_server->openConnections(), 0);
    }

    // A flood of connections that never finish a request, more than may wait and each opened
    // again as soon as the server closes it, does not turn the client away: its whole authorised
    // request is served every time, though its head and body come apart, as an HTTP client
    // writes them, with the pause a busy machine puts between them. The flood is a process of
    // its own; once it has gone, every connection it left is closed.
    void aFloodLeavesTheClientServed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a request line each") << "line";
        QTest::newRow("dripping a byte at a time") << "drip";
    }
    void aFloodLeavesTheClientServed()
    {
        QFETCH(QString, kind);
        constexpr int flooding = 200;
        constexpr int tries = 20;
        constexpr int pauseMs = 20;
        QProcess flood;
        QSignalSpy up(&flood, &QProcess::readyReadStandardOutput);
        flood.start(QStringLiteral(TOLVAN_MCP_FLOOD),
            {QString::number(m_port), QString::number(flooding), kind});
        QVERIFY(flood.waitForStarted());
        QVERIFY(up.wait(10000));
        QTRY_VERIFY(m_server->openConnections() >= MCPServer::maxWaitingConnections);
        const QByteArray request = post(m_host + m_auth, ping);
        const qsizetype head = request.indexOf("\r\n\r\n") + 4;
        QByteArrayList answers;
        for (int i = 0; i < tries; ++i)
            answers.append(McpClient::exchange(
                m_port, {request.left(head), request.mid(head)}, 5000, pauseMs));
        flood.closeWriteChannel();
        QVERIFY(flood.waitForFinished(5000));
        for (const QByteArray &answer : std::as_const(answers))
            QCOMPARE(McpClient::statusLine(answer) + ' ' + McpClient::body(answer),
                QByteArray("HTTP/1.1 200 OK ") + pong);
        QTRY_COMPARE_WITH_TIMEOUT(
            m_server->openConnections(), 0, MCPServer::requestTimeoutMs + 5000);
    }

    // Authorised requests beyond the cap are answered 503 while the others are served.
    void authorisedClientsAreCapped()
    {
        HeldCommandHost host(m_world->lib, m_world->store);
        host.open = m_world->box;
        MCPServer server;
        QCoro::waitFor(server.start(&host, 47400));
        QVERIFY(server.running());
        const QByteArray headers = "Host: 127.0.0.1:" + QByteArray::number(server.port()) + "\r\n"
            + "Authorization: Bearer " + server.token().toUtf8() + "\r\n";
        Clients served;
        served.open(server.port(), MCPServer::maxConnections,
            post(headers,
                R"({"jsonrpc":"2.0","id":6,"method":"tools/call","params":{"name":"run_command","arguments":{"command":"ls"}}})"));
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(host.started, MCPServer::maxConnections, 20000);
        const QByteArray refused = McpClient::exchange(server.port(), post(headers, ping));
        QCOMPARE(McpClient::statusLine(refused), QByteArray("HTTP/1.1 503 Unavailable"));
        QCOMPARE(McpClient::body(refused), QByteArray(R"({"error":"too many connections"})"));

        Q_EMIT host.released();
        QTRY_COMPARE(served.closed(), MCPServer::maxConnections);
        QCOMPARE(served.answered("HTTP/1.1 200 OK"), MCPServer::maxConnections);
        QTRY_COMPARE(server.openConnections(), 0);
        QCOMPARE(McpClient::body(McpClient::exchange(server.port(), post(headers, ping))), pong);
    }

    void toolsOverHttp()
    {
        const QByteArray listed = McpClient::body(McpClient::exchange(
            m_port, post(m_host + m_auth, R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})")));
        QCOMPARE(QJsonDocument::fromJson(listed)
                     .object()
                     .value(u"result"_s)
                     .toObject()
                     .value(u"tools"_s)
                     .toArray()
                     .size(),
            28);
        const QByteArray called = McpClient::body(McpClient::exchange(m_port,
            post(m_host + m_auth,
                R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"list_models"}})")));
        const QJsonObject result
            = QJsonDocument::fromJson(called).object().value(u"result"_s).toObject();
        QCOMPARE(result.value(u"isError"_s), QJsonValue(false));
        QVERIFY2(called.contains(m_world->box.toUtf8()), called.constData());
    }

    // A tool call runs for a client caller of its connection, which is cancelled when the client
    // hangs up before the answer and left alone once the answer went out.
    void hangingUpCancelsTheCaller_data()
    {
        QTest::addColumn<bool>("hangUp");
        QTest::newRow("the client waits for the answer") << false;
        QTest::newRow("the client hangs up first") << true;
    }
    void hangingUpCancelsTheCaller()
    {
        QFETCH(bool, hangUp);
        SlowCommandHost host(m_world->lib, m_world->store);
        host.open = m_world->box;
        MCPServer server;
        QCoro::waitFor(server.start(&host, 47200));
        QVERIFY(server.running());
        const QByteArray request = post("Host: 127.0.0.1:" + QByteArray::number(server.port())
                + "\r\n" + "Authorization: Bearer " + server.token().toUtf8() + "\r\n",
            R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"run_command","arguments":{"command":"ls"}}})");
        QByteArray received;
        {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, server.port());
            QVERIFY(socket.waitForConnected(5000));
            socket.write(request);
            QTRY_COMPARE(host.callers.size(), 1);
            QCOMPARE(host.callers.first().kind, ToolCaller::Kind::mcpClient);
            QVERIFY(!host.callers.first().isCancelled());
            if (!hangUp) {
                QSignalSpy closed(&socket, &QTcpSocket::disconnected);
                QVERIFY(closed.wait(5000));
                received = socket.readAll();
            }
        }
        if (hangUp) {
            QTRY_VERIFY(host.callers.first().isCancelled());
        } else {
            QCOMPARE(McpClient::statusLine(received), QByteArray("HTTP/1.1 200 OK"));
        }
        // The command itself is not the server's to stop; it ends while the host lives, and a
        // caller that stayed is never cancelled, to its end.
        QTRY_COMPARE(host.finished, 1);
        QCOMPARE(host.callers.first().isCancelled(), hangUp);
    }

    void busyPortMovesOn()
    {
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
        MCPServer other;
        QCoro::waitFor(other.start(m_world->host.get(), taken.serverPort()));
        QVERIFY2(other.running(), qPrintable(other.lastError().value_or(QString())));
        QVERIFY(other.port() > taken.serverPort());
        QVERIFY(other.port() < taken.serverPort() + MCPServer::portsTried);
    }

    void stopWhileStartWaitsGivesUp()
    {
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
        MCPServer other;
        auto starting = other.start(m_world->host.get(), taken.serverPort());
        other.stop();
        QCoro::waitFor(std::move(starting));
        QVERIFY(!other.running());
        QCOMPARE(other.lastError(), std::nullopt);
    }

    void stopClosesTheListener()
    {
        MCPServer other;
        QCoro::waitFor(other.start(m_world->host.get(), 47300));
        QVERIFY(other.running());
        const quint16 port = other.port();
        const QByteArray request = post("Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n"
                + "Authorization: Bearer " + other.token().toUtf8() + "\r\n",
            ping);
        QCOMPARE(McpClient::body(McpClient::exchange(port, request)), pong);
        other.stop();
        QVERIFY(!other.running());
        QCOMPARE(other.port(), port);
        QCOMPARE(McpClient::exchange(port, request, 1000), QByteArray("(no connection)"));
    }

    void tokenFile()
    {
        const QString path = McpToken::path();
        QVERIFY(path.endsWith(u"/Tolvan/mcp-token"_s));
        QFile::remove(path);
        const QString made = McpToken::load();
        QCOMPARE(made.size(), 43);
        QVERIFY(QRegularExpression(u"^[A-Za-z0-9_-]{43}$"_s).match(made).hasMatch());
        struct stat info
        {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
        QCOMPARE(McpToken::load(), made);

        const QString stored = QString(40, u'k');
        TestFiles::write(path, (stored + u"\r\n"_s).toUtf8());
        QCOMPARE(McpToken::load(), stored);
        TestFiles::write(path, QByteArray(31, 'k'));
        const QString replaced = McpToken::load();
        QCOMPARE(replaced.size(), 43);
        QCOMPARE(McpToken::load(), replaced);
        TestFiles::write(path, QByteArray());
        QCOMPARE(McpToken::load().size(), 43);
        QVERIFY(McpToken::make() != McpToken::make());
    }

    void constantTimeEqual_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same") << QByteArray("abcdef") << QByteArray("abcdef") << true;
        QTest::newRow("both empty") << QByteArray() << QByteArray() << true;
        QTest::newRow("last byte") << QByteArray("abcdef") << QByteArray("abcdeg") << false;
        QTest::newRow("first byte") << QByteArray("abcdef") << QByteArray("bbcdef") << false;
        QTest::newRow("longer") << QByteArray("abcdef") << QByteArray("abcdefg") << false;
        QTest::newRow("empty against one") << QByteArray() << QByteArray("a") << false;
    }
    void constantTimeEqual()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, equal);
        QCOMPARE(McpToken::constantTimeEqual(a, b), equal);
    }

    void clientConfig()
    {
        const QString config = MCPServer::clientConfig(8765, u"tok"_s);
        QCOMPARE(config,
            u"{\n  \"mcpServers\": {\n    \"tolvan\": {\n      \"type\": \"http\",\n      \"url\": "
            "\"http://127.0.0.1:8765/mcp\",\n      \"headers\": { \"Authorization\": \"Bearer "
            "tok\" "
            "}\n    }\n  }\n}"_s);
        QVERIFY(QJsonDocument::fromJson(config.toUtf8()).isObject());
    }

private:
    std::unique_ptr<AgentFixture::World> m_world;
    std::unique_ptr<MCPServer> m_server;
    quint16 m_port = 0;
    QByteArray m_host;
    QByteArray m_auth;
};

TOLVAN_TEST_MAIN(McpServerTest)
#include "tst_mcpserver.moc"
