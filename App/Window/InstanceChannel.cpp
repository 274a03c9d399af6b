#include "App/Window/InstanceChannel.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

// The kernel accepts a connection on a listener's behalf, busy or not, so a studio that runs is
// connected to at once.
constexpr int connectMs = 3000;

QByteArray message(const QStringList &paths)
{
    QJsonArray array;
    for (const QString &path : paths)
        array.append(QFileInfo(path).absoluteFilePath());
    return QJsonDocument(array).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QStringList> paths(const QByteArray &line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &value : document.array()) {
        if (!value.isString() || !QFileInfo(value.toString()).isAbsolute())
            return std::nullopt;
        list.append(value.toString());
    }
    return list;
}

} // namespace

QString InstanceChannel::standardName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/tolvan.socket");
}

InstanceChannel::InstanceChannel(QString name, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
{ }

InstanceChannel::HandOver InstanceChannel::handOver(const QStringList &list, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(connectMs))
        return HandOver::none;
    const QDeadlineTimer deadline(timeoutMs);
    socket.write(message(list));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return HandOver::unanswered;
    }
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return HandOver::unanswered;
    }
    return socket.readLine().trimmed() == "ok" ? HandOver::taken : HandOver::unanswered;
}

bool InstanceChannel::listen()
{
    if (m_server)
        return m_server->isListening();
    // A socket that answers belongs to a running studio; one that does not was left behind.
    QLocalSocket probe;
    probe.connectToServer(m_name);
    if (probe.waitForConnected(500))
        return false;
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::take);
    return m_server->listen(m_name);
}

void InstanceChannel::take()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > maxMessage)
                    socket->abort();
                return;
            }
            const std::optional<QStringList> list = paths(socket->readLine(maxMessage).trimmed());
            if (!list) {
                socket->abort();
                return;
            }
            socket->write("ok\n");
            socket->disconnectFromServer();
            Q_EMIT received(*list);
        });
    }
}
