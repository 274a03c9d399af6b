#pragma once

#include "WexaCore/Agent/McpRequest.h"
#include "WexaCore/Agent/ToolCaller.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class AgentHost;
class QTcpSocket;

// One accepted connection of the MCP server: it reads one HTTP request, decides the answer,
// hands a JSON-RPC body to the protocol on the main thread, sends one response and closes.
//
// Refused before anything else: a Host header that is not one of the server's own host names with
// our port, and an Origin header that is not a loopback origin, so a web page cannot reach the
// server through DNS rebinding. Every method needs the bearer token. A request that has not fully
// arrived within the request time-out is answered 408 and closed, so a client that never finishes
// cannot hold a connection for ever. Only a request that has passed every check takes one of the
// server's places for clients (admit); one refused there is answered 503. Its tool call runs for a
// caller of its own, cancelled when the client hangs up before the answer, so a question to the
// user for that call is withdrawn and a command it started is stopped.
//
// Lives on the main thread and deletes itself once its socket has closed.
class McpConnection : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        // The bearer token every request must carry.
        QByteArray token;
        // The host the tools run on; must outlive the connection's tool calls.
        AgentHost *host = nullptr;
        // The version for serverInfo.
        QString version;
        // Time from the accept to the whole request.
        int requestTimeoutMs = 0;
        // Asked once for a request that passed every check, before its body goes to the
        // protocol: whether there is a place for one more client. A yes keeps that place taken
        // until the connection is destroyed.
        std::function<bool(const McpConnection *)> admit;
    };

    // Takes the socket over.
    McpConnection(QTcpSocket *socket, Settings settings, QObject *parent);

    // Whether it still waits for its whole request.
    bool waiting() const { return !m_taken; }
    // Reads at once what the system holds for it, rather than when the event loop comes to it, so
    // a request that has arrived whole is taken before the connection could be turned away.
    void catchUp();
    // Answers a connection that still waits 503 and closes it, to make room for a newer one.
    void turnAway();

    // Whether a Host header names this server: 127.0.0.1, localhost (in any letter case) or
    // [::1], then our port, written just so. Other spellings of a loopback address (2130706433,
    // 127.1, 0x7f.0.0.1) are refused: a client given the server's address never sends them.
    static bool isOwnHost(const QByteArray &host, quint16 port);
    // Whether an Origin header is a loopback one: http or https, one of those host names, any
    // port.
    static bool isLoopbackOrigin(const QByteArray &origin);

Q_SIGNALS:
    // It waits no more: its request was taken, or it was answered without one.
    void stoppedWaiting();

private:
    // The whole response for a status and a JSON body, with Connection: close.
    static QByteArray response(int status, const QByteArray &body);
    // Ends the wait for a request, once.
    void take();

    void read();
    void decide(McpRequest request);
    void answer(int status, const QByteArray &body);
    void hungUp();

    QTcpSocket *m_socket;
    Settings m_settings;
    QByteArray m_buffer;
    QTimer m_deadline;
    // A request has been taken: nothing more is read and no time-out applies.
    bool m_taken = false;
    bool m_answered = false;
    ToolCaller m_caller {ToolCaller::Kind::mcpClient};
};
