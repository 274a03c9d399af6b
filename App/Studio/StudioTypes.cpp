#include "App/Studio/StageTool.h"
#include "App/Studio/StudioEnvironment.h"
#include "App/Studio/StudioStatus.h"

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

namespace StageToolValues {

QList<StageTool> all()
{
    return {StageTool::move, StageTool::rotate, StageTool::measure, StageTool::paint};
}

QString rawValue(StageTool tool)
{
    switch (tool) {
    case StageTool::move:
        return QStringLiteral("move");
    case StageTool::rotate:
        return QStringLiteral("rotate");
    case StageTool::measure:
        return QStringLiteral("measure");
    case StageTool::paint:
        return QStringLiteral("paint");
    }
    return {};
}

std::optional<StageTool> fromRawValue(const QString &raw)
{
    for (StageTool tool : all()) {
        if (rawValue(tool) == raw)
            return tool;
    }
    return std::nullopt;
}

} // namespace StageToolValues

StudioEnvironment StudioEnvironment::standard(UserDefaults *defaults)
{
    StudioEnvironment environment;
    environment.home = QDir::homePath();
    environment.defaults = defaults;
    environment.supportFolder
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Tolvan");
    return environment;
}
