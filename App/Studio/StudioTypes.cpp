#include "App/Studio/StudioEnvironment.h"
#include "App/Studio/StudioStatus.h"

#include "WexaCore/Builds/OpenSCAD.h"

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
    return environment;
}

std::optional<QString> StudioEnvironment::locateOpenSCAD(const QString &setting) const
{
    if (!setting.isEmpty())
        return OpenSCAD::locate(setting);
    if (openscad)
        return OpenSCAD::resolve(*openscad);
    return OpenSCAD::locate(std::nullopt);
}
