#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTcpServer>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <optional>

class AgentHost;
class McpConnection;

// The local MCP server: outside agent programs drive the window through the same tools as the
// in-window chat, over HTTP on 127.0.0.1 only. One request per connection, a bearer token the
// user copies into the client (compared in constant time), the Host and Origin checked against
// DNS rebinding, a short time-out for an unfinished request and a cap on the clients served at
// once. The JSON-RPC body goes to the protocol on the main thread.
//
// A local program without the token must not be able to lock the client out: connections that
// have not yet sent a whole authorised request do not take a client's place, are closed after the
// time-out, and yield to one that has. When too many wait at once, the one waiting longest is
// closed for a newer one, but only once it has had a fair chance to send its request, and after
// what it has sent is read, so a request whole by then is served; until one has had that chance,
// newer connections wait in the system's queue, with what they send. A client that sends its
// request as it connects is therefore served however fast a flood opens connections again.
//
// The window model owns one and starts and stops it to follow its settings. Everything runs on
// the main thread; waiting between tries of a port is a suspension, never a block.
class MCPServer : public QObject
{
    Q_OBJECT

public:
    // Ports tried by one start: the preferred one and the next 19, capped at 65535.
    static constexpr int portsTried = 20;
    // Listens tried per port, with a pause before the second and the third.
    static constexpr int listensPerPort = 3;
    static constexpr int retryPauseMs = 150;
    // Authorised requests served at once; one more is answered 503 and closed.
    static constexpr int maxConnections = 64;
    // Connections waiting for their whole request at once; past them a newer one closes the
    // oldest that has had its fair chance.
    static constexpr int maxWaitingConnections = 128;
    // Time a waiting connection is given before it may be closed for a newer one: a client with
    // its request ready sends it in far less.
    static constexpr int fairChanceMs = 100;
    // Connections the system accepts and holds for the server until there is room for them.
    static constexpr int listenBacklog = 512;
    // Time a connection has to send its whole request.
    static constexpr int requestTimeoutMs = 3000;

    explicit MCPServer(QObject *parent = nullptr);

    // Listens on the preferred port or one of the next ones, with the token from the token file
    // (made when missing). The outcome is running() with port(), or lastError(). A running server
    // is stopped first; a stop or a newer start while this one waits makes it give up. The host
    // must outlive the server and the tool calls it started.
    QCoro::Task<> start(AgentHost *host, quint16 preferredPort);
    // Closes the listener; connections already accepted finish their request.
    void stop();

    // The port that last became ready; kept after a stop.
    quint16 port() const { return m_port; }
    bool running() const { return m_running; }
    // The last failure, for the user; none while running.
    const std::optional<QString> &lastError() const { return m_lastError; }
    // The token read at the last start.
    const QString &token() const { return m_token; }
    // Connections accepted and not yet closed, waiting or served.
    int openConnections() const { return m_open; }

    // The version serverInfo gives; the application's version unless set.
    void setVersion(const QString &version) { m_version = version; }

    // For tests: a shorter time for a connection to send its request.
    void setRequestTimeout(int ms) { m_requestTimeoutMs = ms; }

    // The client configuration snippet the user pastes into an MCP client.
    static QString clientConfig(quint16 port, const QString &token);

Q_SIGNALS:
    // running(), port() or lastError() changed.
    void stateChanged();

private:
    struct Waiting
    {
        QPointer<McpConnection> connection;
        // On m_clock.
        qint64 sinceMs = 0;
    };

    // Takes the connections the listener holds while there is room for them to wait.
    void accept();
    // Whether one more connection may wait now: there is room, or the oldest waiting one has
    // had its fair chance and is closed for it.
    bool makeRoomToWait();
    bool admit(const McpConnection *connection);

    QTcpServer m_listener;
    AgentHost *m_host = nullptr;
    QString m_token;
    quint16 m_port = 0;
    bool m_running = false;
    std::optional<QString> m_lastError;
    // Raised by each stop, so a start that waits learns it has been overtaken.
    quint64 m_generation = 0;
    int m_open = 0;
    // Connections that may still be waiting for their request, oldest first; the ones that have
    // closed or been taken are dropped as room is made.
    QList<Waiting> m_waiting;
    QElapsedTimer m_clock;
    // Set while connections are held: fires once the oldest waiting one has had its chance.
    QTimer m_roomTick;
    // Connections holding a client's place; keys only, never dereferenced.
    QSet<const QObject *> m_served;
    int m_requestTimeoutMs = requestTimeoutMs;
    QString m_version;
};
