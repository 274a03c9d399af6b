/*
 * Strips a fixed list of variables from a copy of an environment, so the caller's own environment
 * stays as it was.
 */
#include "WexaCore/Launch/LaunchEnvironment.h"

#include <QStringList>

namespace {

const QStringList removed {QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral("LD_PRELOAD"),
    QStringLiteral("APPIMAGE"), QStringLiteral("APPDIR"), QStringLiteral("ARGV0"),
    QStringLiteral("OWD"), QStringLiteral("QT_PLUGIN_PATH"),
    QStringLiteral("QT_QPA_PLATFORM_PLUGIN_PATH"), QStringLiteral("QT_QPA_PLATFORM"),
    QStringLiteral("QML2_IMPORT_PATH"), QStringLiteral("QML_IMPORT_PATH")};

} // namespace

QProcessEnvironment LaunchEnvironment::cleaned(QProcessEnvironment environment)
{
    // Removing a variable that is not set does nothing, so no check is needed.
    for (const QString &name : removed)
        environment.remove(name);
    return environment;
}
