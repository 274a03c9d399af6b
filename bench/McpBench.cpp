// Twenty agent programs at once against the local MCP server: 20 client threads in a process of
// their own, each with its own blocking socket per request, send 1,000 requests in all (ping,
// tools/list, tools/call) to the real server on the main thread over a fake host. Every reply is
// checked, and the longest stall of the main thread's event loop is measured. The peer is the same
// load against a bare QTcpServer on the main thread that reads each request head and body and sends
// one fixed reply: the cost of the sockets and the event loop alone, so the ratio is what the
// server adds.
//
// Then the real client under a flood: 200 connections that never finish a request (a request
// line each, or dripping a byte at a time), held open by a process of their own that opens each
// again as soon as the server closes it, while the official MCP SDK client connects and pings
// 20 times, one try after another (the first try holds the connect). None may be refused; each
// try's time is printed beside the same 20 tries without the flood.

#include "Agent/AgentFixture.h"
#include "Agent/McpFlood.h"
#include "BenchTiming.h"
#include "StallProbe.h"
#include "TolvanTest.h"

#include "WexaCore/Agent/MCPServer.h"
#include "WexaCore/Agent/McpRequest.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int clients = 20;
constexpr int requestsInAll = 1000;
constexpr qint64 longestStallMs = 50;

struct Load
{
    quint16 port = 0;
    QByteArray token;
};

// The request of number n and what its reply must hold.
std::pair<QByteArray, QByteArray> requestOf(const Load &load, int n)
{
    const QByteArray id = QByteArray::number(n);
    QByteArray body;
    QByteArray expected;
    switch (n % 3) {
    case 0:
        body = R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"ping"})";
        expected = R"({"id":)" + id + R"(,"jsonrpc":"2.0","result":{}})";
        break;
    case 1:
        body = R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"tools/list"})";
        expected = R"("name":"create_project")";
        break;
    default:
        body = R"({"jsonrpc":"2.0","id":)" + id
            + R"(,"method":"tools/call","params":{"name":"list_models"}})";
        expected = R"("isError":false)";
        break;
    }
    const QByteArray request = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:"
        + QByteArray::number(load.port) + "\r\nAuthorization: Bearer " + load.token
        + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\n\r\n" + body;
    return {request, expected};
}

// One request on a connection of its own, read until the server closes it.
QByteArray exchange(quint16 port, const QByteArray &request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QByteArray reply;
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
        qsizetype sent = 0;
        while (sent < request.size()) {
            const ssize_t n
                = ::send(fd, request.constData() + sent, size_t(request.size() - sent), 0);
            if (n <= 0)
                break;
            sent += n;
        }
        char buffer[65536];
        ssize_t n = 0;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            reply.append(buffer, n);
    }
    if (fd >= 0)
        ::close(fd);
    return reply;
}

struct Outcome
{
    double ms = 0;
    // The main thread's own processor time: a stall far longer than what it spent shows a
    // machine that did not give it the processor, rather than work of its own.
    double cpuMs = 0;
    qint64 stallMs = 0;
    int failed = 0;
    std::string firstFailure;
};

double threadCpuMs()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The failures of one load, counted in the clients' process.
struct Failures
{
    int count = 0;
    char first[300] = {};
};

// The 20 clients, in the process they run in.
Failures sendAll(const Load &load, bool checkBodies)
{
    std::atomic<int> failed = 0;
    Failures failures;
    std::mutex firstLock;
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            for (int n = c; n < requestsInAll; n += clients) {
                const auto [request, expected] = requestOf(load, n);
                const QByteArray reply = exchange(load.port, request);
                const bool ok = reply.startsWith("HTTP/1.1 200 OK\r\n")
                    && (!checkBodies || reply.contains(expected));
                if (!ok && failed++ == 0) {
                    const std::lock_guard<std::mutex> locked(firstLock);
                    qstrncpy(failures.first, reply.left(299).constData(), sizeof failures.first);
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    failures.count = failed;
    return failures;
}

// Runs the load against the port while the main thread's event loop serves it. The clients run
// in a process of their own, as agent programs do, so their threads share no address space with
// the server: what the main thread does is the server's work alone.
Outcome run(const Load &load, bool checkBodies)
{
    int channel[2];
    BenchTiming::require(::pipe(channel) == 0, "No pipe");
    QEventLoop loop;
    QSocketNotifier done(channel[0], QSocketNotifier::Read);
    QObject::connect(&done, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    StallProbe probe;
    QElapsedTimer clock;
    probe.start();
    clock.start();
    const double cpuBefore = threadCpuMs();
    const pid_t child = ::fork();
    BenchTiming::require(child >= 0, "No process for the clients");
    if (child == 0) {
        const Failures failures = sendAll(load, checkBodies);
        const bool written = ::write(channel[1], &failures, sizeof failures) == sizeof failures;
        ::_exit(written ? 0 : 1);
    }
    loop.exec();
    Outcome outcome;
    outcome.ms = double(clock.nsecsElapsed()) / 1e6;
    outcome.cpuMs = threadCpuMs() - cpuBefore;
    outcome.stallMs = probe.stop();
    Failures failures;
    const bool read = ::read(channel[0], &failures, sizeof failures) == sizeof failures;
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(channel[0]);
    ::close(channel[1]);
    BenchTiming::require(
        read && WIFEXITED(status) && WEXITSTATUS(status) == 0, "The clients' process failed");
    outcome.failed = failures.count;
    outcome.firstFailure = failures.first;
    return outcome;
}

// The peer: reads one request's head and body, sends a fixed reply and closes.
class FixedReply : public QObject
{
public:
    FixedReply()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    void serve(QTcpSocket *socket)
    {
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->setProperty(
                "received", socket->property("received").toByteArray() + socket->readAll());
            if (McpRequest::parse(socket->property("received").toByteArray()).reading
                != McpRequest::Reading::complete)
                return;
            static const QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                            "Content-Length: 36\r\nConnection: close\r\n\r\n"
                                            R"({"id":1,"jsonrpc":"2.0","result":{}})";
            socket->write(reply);
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
};

void report(const char *what, const Outcome &outcome)
{
    std::printf("%-40s %7.1f ms  %6.0f requests/s  main thread CPU %6.1f ms  longest stall %3lld "
                "ms  failed %d\n",
        what, outcome.ms, requestsInAll / (outcome.ms / 1000.0), outcome.cpuMs,
        static_cast<long long>(outcome.stallMs), outcome.failed);
}

constexpr int flooding = 200;
constexpr int tries = 20;

// The real client's tries: each one's time and why any failed.
struct Tries
{
    std::vector<double> ms;
    QStringList failures;
};

// Serves on the main thread until the descriptor is readable.
void serveUntil(int fd)
{
    QEventLoop loop;
    QSocketNotifier ready(fd, QSocketNotifier::Read);
    QObject::connect(&ready, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    loop.exec();
}

// The official SDK client's tries against the server (tests/Agent/mcp-client/tries.mjs, which
// make deps installs), under a flood of that kind in a process of its own when one is given;
// the main thread serves both meanwhile.
Tries tryUnder(const Load &load, std::optional<McpFlood::Kind> kind)
{
    int stop[2];
    BenchTiming::require(::pipe2(stop, O_CLOEXEC) == 0, "No pipe");
    pid_t flood = -1;
    if (kind) {
        int ready[2];
        BenchTiming::require(::pipe2(ready, O_CLOEXEC) == 0, "No pipe");
        flood = ::fork();
        BenchTiming::require(flood >= 0, "No process for the flood");
        if (flood == 0) {
            ::close(stop[1]);
            McpFlood::run(load.port, flooding, *kind, stop[0], ready[1]);
            ::_exit(0);
        }
        serveUntil(ready[0]);
        char byte = 0;
        BenchTiming::require(::read(ready[0], &byte, 1) == 1, "The flood did not start");
        ::close(ready[0]);
        ::close(ready[1]);
    }
    const QString folder = QStringLiteral(TOLVAN_SOURCE_DIR "/tests/Agent/mcp-client");
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    BenchTiming::require(!node.isEmpty()
            && QFileInfo::exists(folder + QStringLiteral("/node_modules/@modelcontextprotocol")),
        "The MCP SDK client is not installed: run make deps");
    QProcess client;
    client.setWorkingDirectory(folder);
    QEventLoop loop;
    QObject::connect(&client, &QProcess::finished, &loop, &QEventLoop::quit);
    client.start(node,
        {folder + QStringLiteral("/tries.mjs"),
            QStringLiteral("http://127.0.0.1:%1/mcp").arg(load.port), QString::fromUtf8(load.token),
            QString::number(tries)});
    loop.exec();
    // The flood ends once its end of the stop pipe closes.
    ::close(stop[1]);
    if (flood > 0)
        ::waitpid(flood, nullptr, 0);
    ::close(stop[0]);
    const QJsonObject report = QJsonDocument::fromJson(client.readAllStandardOutput()).object();
    BenchTiming::require(client.exitCode() == 0 && !report.isEmpty(),
        "The SDK client failed: " + client.readAllStandardError().toStdString());
    Tries tried;
    for (const QJsonValue &ms : report.value(QStringLiteral("ms")).toArray())
        tried.ms.push_back(ms.toDouble());
    for (const QJsonValue &failure : report.value(QStringLiteral("failures")).toArray())
        tried.failures.append(failure.toString());
    BenchTiming::require(int(tried.ms.size()) == tries, "The SDK client made too few tries");
    return tried;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    BenchTiming::require(home.isValid(), "No temporary folder");
    TolvanTest::useTemporaryHome(home);
    QCoreApplication app(argc, argv);
    AgentFixture::World world;
    MCPServer server;
    QCoro::waitFor(server.start(world.host.get(), 47700));
    BenchTiming::require(server.running(), "The MCP server did not start");
    const Load ours {server.port(), server.token().toUtf8()};
    FixedReply peer;
    const Load fixed {peer.port(), ours.token};

    std::printf("%d clients, %d requests in all (ping, tools/list, tools/call list_models)\n",
        clients, requestsInAll);
    constexpr int rounds = 3;
    std::vector<Outcome> mcp;
    std::vector<Outcome> bare;
    for (int round = 0; round < rounds; ++round) {
        mcp.push_back(run(ours, true));
        report("MCP server over the fake host", mcp.back());
        BenchTiming::require(mcp.back().failed == 0,
            "A request to the MCP server failed: " + mcp.back().firstFailure);
        bare.push_back(run(fixed, false));
        report("peer: QTcpServer with one fixed reply", bare.back());
        BenchTiming::require(
            bare.back().failed == 0, "A request to the peer failed: " + bare.back().firstFailure);
    }
    const auto figure = [](const std::vector<Outcome> &outcomes) {
        std::vector<double> ms;
        for (const Outcome &outcome : outcomes)
            ms.push_back(outcome.ms);
        std::sort(ms.begin(), ms.end());
        return BenchTiming::Figure {ms[ms.size() / 2], ms.front(), ms.back()};
    };
    BenchTiming::printPair("1,000 requests from 20 clients", "MCP server", figure(mcp),
        "fixed-reply QTcpServer", figure(bare));
    for (const Outcome &outcome : mcp)
        BenchTiming::require(outcome.stallMs <= longestStallMs,
            "The main thread stalled longer than 50 ms while it served the MCP load");

    std::printf("\nThe real client, %d tries one after another, beside %d connections that never "
                "finish a request\n",
        tries, flooding);
    const Tries alone = tryUnder(ours, std::nullopt);
    const Tries idle = tryUnder(ours, McpFlood::Kind::requestLine);
    const Tries dripping = tryUnder(ours, McpFlood::Kind::drip);
    BenchTiming::printPair("one try, idle flood", "200 idle connections",
        BenchTiming::figureOf(idle.ms), "no flood", BenchTiming::figureOf(alone.ms));
    BenchTiming::printPair("one try, dripping flood", "200 dripping connections",
        BenchTiming::figureOf(dripping.ms), "no flood", BenchTiming::figureOf(alone.ms));
    std::printf("refused: %lld of %d with 200 idle connections, %lld of %d dripping, %lld of %d "
                "without a flood\n",
        static_cast<long long>(idle.failures.size()), tries,
        static_cast<long long>(dripping.failures.size()), tries,
        static_cast<long long>(alone.failures.size()), tries);
    for (const Tries *tried : {&alone, &idle, &dripping})
        BenchTiming::require(tried->failures.isEmpty(),
            "The real client was refused: " + tried->failures.value(0).toStdString());
    return 0;
}
