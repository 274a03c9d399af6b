#pragma once

#include "WexaCore/Agent/McpRequest.h"
#include "WexaCore/Agent/ToolCaller.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class AgentHost;
class QTcpSocket;

// One accepted connection of the MCP server: it reads one HTTP request, decides the answer,
// hands a JSON-RPC body to the protocol on the main thread, sends one response and closes.
//
// Refused before anything else: a Host header that is not a loopback host with our port, and an
// Origin header that is not a loopback origin, so a web page cannot reach the server through DNS
// rebinding. A request that has not fully arrived within the request time-out is answered 408 and
// closed, so a client that never finishes cannot hold a connection for ever. Its tool call runs
// for a caller of its own, cancelled when the client hangs up before the answer, so a question
// to the user for that call is withdrawn and a command it started is stopped.
//
// Lives on the main thread and deletes itself once its socket has closed.
class McpConnection : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        // The bearer token a POST must carry.
        QByteArray token;
        // The host the tools run on; must outlive the connection's tool calls.
        AgentHost *host = nullptr;
        // The version for serverInfo.
        QString version;
        int requestTimeoutMs = 10000;
    };

    // Takes the socket over.
    McpConnection(QTcpSocket *socket, Settings settings, QObject *parent);

    // The whole response for a status and a JSON body, with Connection: close.
    static QByteArray response(int status, const QByteArray &body);

    // Whether a Host header names this server: 127.0.0.1, localhost or [::1] with `port`.
    static bool isOwnHost(const QByteArray &host, quint16 port);
    // Whether an Origin header is a loopback one (http or https, any port).
    static bool isLoopbackOrigin(const QByteArray &origin);

private:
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
