#pragma once

// What the tests of installing OpenSCAD share: a file server over loopback that stands in for the
// release page and its downloads, and stand-ins for flatpak written into a folder put first on
// PATH. No test reaches the internet.

#include "WexaCore/Builds/OpenSCADInstall.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace InstallTest {

inline void writeExecutable(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// Answers GET requests on 127.0.0.1 with the bodies it was given, 404 for any other path.
class LoopbackFiles : public QObject
{
public:
    LoopbackFiles()
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    void serve(const QString &path, const QByteArray &body) { m_files.insert(path, body); }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    // A release description whose assets are served here.
    QByteArray release(const QString &tag, const QStringList &assets) const
    {
        QByteArray json = "{\"tag_name\": \"" + tag.toUtf8() + "\", \"assets\": [";
        for (qsizetype i = 0; i < assets.size(); ++i)
            json += QByteArray(i ? "," : "") + "{\"name\": \"" + assets[i].toUtf8()
                + "\", \"browser_download_url\": \"" + url(QLatin1Char('/') + assets[i]).toEncoded()
                + "\"}";
        return json + "]}";
    }

private:
    void answer(QTcpSocket *socket)
    {
        QByteArray &request = m_requests[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QString path = QString::fromLatin1(request.split(' ').value(1));
        m_requests.remove(socket);
        const auto found = m_files.constFind(path);
        const QByteArray body = found == m_files.cend() ? QByteArray("missing") : *found;
        socket->write(
            (found == m_files.cend() ? "HTTP/1.1 404 Not Found\r\n" : "HTTP/1.1 200 OK\r\n")
            + QByteArray("Content-Type: application/octet-stream\r\nContent-Length: ")
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, QByteArray> m_files;
    QHash<QTcpSocket *, QByteArray> m_requests;
};

// A folder put first on PATH for one test, holding a stand-in flatpak; PATH is restored after.
class FakeFlatpak
{
public:
    // `body` runs for every call, after the call is logged; "$1" is the flatpak command.
    explicit FakeFlatpak(const QByteArray &body)
        : m_path(qgetenv("PATH"))
    {
        writeExecutable(program(),
            "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + QFile::encodeName(m_dir.path())
                + "/call-$1\"\n" + body);
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ":" + m_path);
    }
    ~FakeFlatpak() { qputenv("PATH", m_path); }

    QString program() const { return m_dir.path() + QStringLiteral("/flatpak"); }
    // The arguments of the call of that flatpak command, one a line; empty when it was not run.
    QStringList call(const QString &command) const
    {
        QFile file(m_dir.path() + QStringLiteral("/call-") + command);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};

// The body of a flatpak that installs: the second call writes the per-user launcher, an
// OpenSCAD that answers --version after `delay` seconds.
inline QByteArray installingFlatpak(const QByteArray &delay = "0.3")
{
    return "sleep " + delay
        + "\n"
          "if [ \"$1\" = install ]; then\n"
          "  bin=\"$XDG_DATA_HOME/flatpak/exports/bin\"\n"
          "  mkdir -p \"$bin\"\n"
          "  printf '#!/bin/sh\\necho \"OpenSCAD version 2024.12\"\\n' > "
          "\"$bin/org.openscad.OpenSCAD\"\n"
          "  chmod +x \"$bin/org.openscad.OpenSCAD\"\n"
          "fi\n";
}

} // namespace InstallTest
