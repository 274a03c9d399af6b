#include "App/Studio/StudioEnvironment.h"
#include "App/Studio/StudioStatus.h"

#include "WexaCore/Usage/Analytics.h"

#include <QDir>
#include <QStandardPaths>

QDebug operator<<(QDebug debug, const StudioStatus &status)
{
    static const char *const names[] = {"failed", "idle", "opening", "building", "done", "stale"};
    QDebugStateSaver saver(debug);
    debug.nospace() << "Status(" << names[int(status.value)];
    if (status.value == StudioStatus::Case::failed)
        debug << ", " << status.message;
    debug << ")";
    return debug;
}

StudioEnvironment StudioEnvironment::standard(UserDefaults *defaults)
{
    StudioEnvironment environment;
    environment.home = QDir::homePath();
    environment.defaults = defaults;
    environment.supportFolder
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Tolvan");
    environment.dragFolder = QDir::tempPath() + QStringLiteral("/TolvanDrag");
    environment.usageEndpoint = Analytics::endpoint();
    environment.usageConfigured = Analytics::configured(environment.usageEndpoint);
    return environment;
}
