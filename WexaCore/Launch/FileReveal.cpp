/*
 * Asks the file manager on the session bus to show the path, and falls back to opening the
 * containing folder with XdgOpen when the bus, the service or the sending fails.
 */
#include "WexaCore/Launch/FileReveal.h"

#include "WexaCore/Launch/XdgOpen.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QUrl>

namespace FileReveal {

QCoro::Task<> show(QString path)
{
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(service).value()) {
        QDBusMessage call = QDBusMessage::createMethodCall(service,
            QStringLiteral("/org/freedesktop/FileManager1"), service, QStringLiteral("ShowItems"));
        // ShowItems takes a list of URLs and a startup ID, so even one path goes in a list. No
        // reply is awaited, so an error from the file manager does not lead to the fallback.
        call << QStringList {QUrl::fromLocalFile(path).toString()} << QString();
        // Asynchronous: a file manager that is slow to start must not hold up the window.
        if (bus.send(call))
            co_return;
    }
    auto opening = XdgOpen::open(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    co_await std::move(opening);
}

} // namespace FileReveal
