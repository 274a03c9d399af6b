#include "WexaCore/Library/Project.h"

#include "WexaCore/Library/Library.h"

#include <algorithm>

QString Project::identity() const
{
    return Library::identity(id);
}

const ScriptEntry &Project::preferred() const
{
    Q_ASSERT(!scripts.isEmpty());
    const auto found = std::find_if(
        scripts.cbegin(), scripts.cend(), [](const ScriptEntry &entry) { return entry.exists; });
    return found != scripts.cend() ? *found : scripts.first();
}

bool Project::missing() const
{
    return std::none_of(
        scripts.cbegin(), scripts.cend(), [](const ScriptEntry &entry) { return entry.exists; });
}

bool Project::holds(const QString &path) const
{
    return std::any_of(scripts.cbegin(), scripts.cend(),
        [&path](const ScriptEntry &entry) { return entry.path == path; });
}

bool Project::sourceMissing() const
{
    return std::all_of(scripts.cbegin(), scripts.cend(),
        [](const ScriptEntry &entry) { return !entry.exists || entry.isVariant(); });
}

size_t qHash(const Project &project, size_t seed)
{
    seed = qHashMulti(seed, project.id, project.name, project.folder);
    for (const ScriptEntry &entry : project.scripts)
        seed = qHash(entry, seed);
    const auto stamp = [](const std::optional<QDateTime> &date) {
        return date ? date->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    };
    return qHashMulti(seed, stamp(project.created), stamp(project.edited));
}

QDebug operator<<(QDebug debug, const Project &project)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Project(" << project.id << ", " << project.name << ", " << project.scripts
                    << ')';
    return debug;
}
