/*
 * Opens a loopback port, turns each socket the listener holds into an McpConnection, and limits
 * how many wait and how many are served. A start may suspend between tries, so a generation number
 * tells it when a stop or newer start has overtaken it. Two counts are kept apart: m_waiting holds
 * connections still sending their request, m_served those that admit() has let through. Whenever
 * one leaves either group, accept() is queued again to pull in held sockets.
 */
#include "WexaCore/Agent/MCPServer.h"

#include "WexaCore/Agent/McpConnection.h"
#include "WexaCore/Agent/McpToken.h"

#include <QCoreApplication>
#include <QTcpSocket>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>

MCPServer::MCPServer(QObject *parent)
    : QObject(parent)
    , m_version(QCoreApplication::applicationVersion())
{
    m_listener.setListenBacklogSize(listenBacklog);
    connect(&m_listener, &QTcpServer::newConnection, this, &MCPServer::accept);
    m_roomTick.setSingleShot(true);
    connect(&m_roomTick, &QTimer::timeout, this, &MCPServer::accept);
    m_clock.start();
}

QCoro::Task<> MCPServer::start(AgentHost *host, quint16 preferredPort)
{
    stop();
    // Read after stop(), which raises it: a value taken earlier would make this start give up on
    // itself at its first pause.
    const quint64 generation = m_generation;
    QPointer<MCPServer> self(this);
    m_host = host;
    m_token = McpToken::load();
    m_lastError.reset();
    Q_EMIT stateChanged();

    // For the message only: 8000 gives 8019, while 65530 gives 65535, since 65549 is no port.
    const int last = qMin(int(preferredPort) + portsTried - 1, 65535);
    QString failure;
    for (int offset = 0; offset < portsTried; ++offset) {
        const int port = qMin(int(preferredPort) + offset, 65535);
        if (port == 0) {
            failure = QStringLiteral("0 is not a usable port.");
            continue;
        }
        for (int attempt = 0; attempt < listensPerPort; ++attempt) {
            if (attempt > 0) {
                auto pausing = QCoro::sleepFor(std::chrono::milliseconds(retryPauseMs));
                co_await std::move(pausing);
                // The server may have been destroyed during the pause, so the guarded pointer is
                // tested before any member is touched.
                if (!self || self->m_generation != generation)
                    co_return;
            }
            if (m_listener.listen(QHostAddress::LocalHost, quint16(port))) {
                m_port = quint16(port);
                m_running = true;
                m_lastError.reset();
                Q_EMIT stateChanged();
                co_return;
            }
            failure = m_listener.errorString();
        }
    }
    m_lastError = QStringLiteral("Could not open a port between %1 and %2. %3")
                      .arg(preferredPort)
                      .arg(last)
                      .arg(failure);
    Q_EMIT stateChanged();
}

void MCPServer::stop()
{
    // Raised even when nothing is listening: a start paused between tries has not set m_running
    // yet and must still learn to give up.
    ++m_generation;
    m_roomTick.stop();
    m_listener.close();
    if (m_running) {
        m_running = false;
        Q_EMIT stateChanged();
    }
}

void MCPServer::accept()
{
    while (m_listener.hasPendingConnections()) {
        if (!makeRoomToWait()) {
            // A refusal leaves the oldest entry in the list, so first() is valid. If it has waited
            // 30 ms, the timer runs for 70; the floor of 1 covers a chance that ran out since the
            // check.
            if (!m_roomTick.isActive())
                m_roomTick.start(int(std::max<qint64>(
                    1, fairChanceMs - (m_clock.elapsed() - m_waiting.first().sinceMs))));
            return;
        }
        QTcpSocket *socket = m_listener.nextPendingConnection();
        ++m_open;
        // The constructor already reads, so a request that came with the socket can reach admit()
        // before it returns; hence waiting() is asked afterwards. A socket found closed only
        // schedules the deletion, so destroyed can still be connected below.
        auto *connection = new McpConnection(socket,
            {m_token.toUtf8(), m_host, m_version, m_requestTimeoutMs,
                [this](const McpConnection *served) { return admit(served); }},
            this);
        // Room one of them leaves lets a held connection in; later, never inside its own call.
        connect(connection, &QObject::destroyed, this, [this](QObject *closed) {
            --m_open;
            // Only the QObject base is left by now, so the pointer serves as a key. Removing one
            // that was never admitted does nothing.
            m_served.remove(closed);
            QMetaObject::invokeMethod(this, &MCPServer::accept, Qt::QueuedConnection);
        });
        if (connection->waiting()) {
            m_waiting.append({connection, m_clock.elapsed()});
            connect(connection, &McpConnection::stoppedWaiting, this, &MCPServer::accept,
                Qt::QueuedConnection);
        }
    }
}

bool MCPServer::makeRoomToWait()
{
    m_waiting.removeIf([](const Waiting &waiting) {
        return !waiting.connection || !waiting.connection->waiting();
    });
    if (m_waiting.size() < maxWaitingConnections)
        return true;
    const Waiting oldest = m_waiting.first();
    // What it has sent is read first: a request that is whole by now is taken, not closed.
    oldest.connection->catchUp();
    // Asked again because catchUp() may have ended the wait; the entry is then dropped below
    // without closing the connection.
    if (oldest.connection && oldest.connection->waiting()) {
        if (m_clock.elapsed() - oldest.sinceMs < fairChanceMs)
            return false;
        oldest.connection->turnAway();
    }
    m_waiting.removeFirst();
    return true;
}

bool MCPServer::admit(const McpConnection *connection)
{
    if (m_served.size() >= maxConnections)
        return false;
    m_served.insert(connection);
    return true;
}

QString MCPServer::clientConfig(quint16 port, const QString &token)
{
    return QStringLiteral("{\n  \"mcpServers\": {\n    \"tolvan\": {\n      \"type\": \"http\",\n"
                          "      \"url\": \"http://127.0.0.1:")
        + QString::number(port)
        + QStringLiteral("/mcp\",\n      \"headers\": { \"Authorization\": \"Bearer ") + token
        + QStringLiteral("\" }\n    }\n  }\n}");
}
