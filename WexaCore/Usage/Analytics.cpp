/*
 * Supplies the fixed facts of usage counting and labels for the program and system; the empty
 * usageHost() makes configured() false for every URL.
 */
#include "WexaCore/Usage/Analytics.h"

#include <QCoreApplication>
#include <QSysInfo>

QUrl Analytics::website()
{
    return {};
}

QUrl Analytics::endpoint()
{
    return {};
}

QString Analytics::usageHost()
{
    return {};
}

bool Analytics::configured(const QUrl &endpoint)
{
    const QString host = endpoint.host();
    // Without the emptiness test, an empty endpoint would equal the empty usage host and count as
    // configured.
    return !host.isEmpty() && host == usageHost();
}

QString Analytics::version()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("dev") : version;
}

QString Analytics::os()
{
    const QString name = QSysInfo::prettyProductName();
    const qsizetype bracket = name.indexOf(QLatin1String(" ("));
    // "Name 12 (code)" becomes "Name 12".
    return bracket < 0 ? name : name.left(bracket);
}
