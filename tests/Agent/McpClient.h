#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <functional>

// One HTTP exchange with the MCP server over a real loopback socket, driven by the test's event
// loop (the server runs on the same thread, so nothing may block).
namespace McpClient {

// Everything the server sent before it closed, or what came by `timeoutMs`; `gapMs` apart, the
// pieces are sent as a client that takes its time between them does.
inline QByteArray exchange(
    quint16 port, const QList<QByteArray> &pieces, int timeoutMs = 5000, int gapMs = 0)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    QByteArray received;
    QObject::connect(
        &socket, &QTcpSocket::readyRead, &socket, [&] { received += socket.readAll(); });
    QSignalSpy closed(&socket, &QTcpSocket::disconnected);
    if (!socket.waitForConnected(timeoutMs))
        return "(no connection)";
    for (const QByteArray &piece : pieces) {
        if (gapMs > 0 && &piece != &pieces.first())
            QTest::qWait(gapMs);
        socket.write(piece);
        // Each piece reaches the server in a read of its own: on loopback it is there once it
        // has left the socket, and the server, on this thread, reads it when events are taken.
        socket.waitForBytesWritten(timeoutMs);
        QCoreApplication::processEvents();
    }
    if (socket.state() == QAbstractSocket::ConnectedState)
        closed.wait(timeoutMs);
    received += socket.readAll();
    return received;
}

inline QByteArray exchange(quint16 port, const QByteArray &request, int timeoutMs = 5000)
{
    return exchange(port, QList<QByteArray> {request}, timeoutMs);
}

// The status line of a response.
inline QByteArray statusLine(const QByteArray &response)
{
    return response.left(response.indexOf("\r\n"));
}

// The body after the head.
inline QByteArray body(const QByteArray &response)
{
    const qsizetype end = response.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray("(no head)") : response.mid(end + 4);
}

} // namespace McpClient
