#include "WexaCore/Library/ProjectRename.h"

#include "WexaCore/Library/NoReplaceMove.h"
#include "WexaCore/Library/ProjectName.h"
#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/ModelError.h"

#include <QDir>
#include <QFileInfo>

namespace Library {

namespace {

QString reRooted(const QString &path, const QString &oldRoot, const QString &newRoot)
{
    const QString prefix = oldRoot + QLatin1Char('/');
    if (!path.startsWith(prefix))
        return path;
    return newRoot + QLatin1Char('/') + path.mid(prefix.size());
}

QString takenMessage(const QString &name, const QString &parent)
{
    return QStringLiteral("%1 is already in %2. Pick another name.")
        .arg(name, QFileInfo(parent).fileName());
}

} // namespace

bool isDirectory(const QString &path)
{
    return QFileInfo(path).isDir();
}

bool canRename(const Project &project)
{
    return isDirectory(project.id);
}

RenamedProject rename(const Project &project, const QString &typed, const RunStore &store)
{
    const QString oldFolder = QDir::cleanPath(project.id);
    if (!isDirectory(oldFolder))
        throw ModelError::refused(QStringLiteral(
            "%1 is a loose script, not a project folder. Rename it in the file manager.")
                                      .arg(project.name));
    const QString name = ProjectName::validate(typed);
    const QString parent = QFileInfo(oldFolder).path();
    const QString newFolder = parent + QLatin1Char('/') + name;
    if (newFolder == oldFolder)
        return {oldFolder, project.preferred().path, {}};
    if (QFileInfo::exists(newFolder) || QFileInfo(newFolder).isSymLink())
        throw ModelError::refused(takenMessage(name, parent));

    QList<RenamedScript> pairs;
    for (const ScriptEntry &entry : project.scripts)
        pairs.append({entry.path, reRooted(entry.path, oldFolder, newFolder)});

    // The folder moves first and the histories follow it, the move recorded before either, so a
    // rename killed at any step is completed at the next start: the project and its histories
    // never part.
    NoReplaceMove::Outcome outcome;
    bool moved = false;
    try {
        moved = store.moveWithFolder(oldFolder, newFolder, pairs, [&] {
            outcome = NoReplaceMove::move(oldFolder, newFolder);
            return outcome.result == NoReplaceMove::Result::moved;
        });
    } catch (const TolvanError &error) {
        throw ModelError::refused(
            QStringLiteral("Could not rename to %1: %2").arg(name, error.message()));
    }
    if (!moved) {
        if (outcome.result == NoReplaceMove::Result::targetExists)
            throw ModelError::refused(takenMessage(name, parent));
        throw ModelError::refused(
            QStringLiteral("Could not rename to %1: %2").arg(name, outcome.reason));
    }
    return {newFolder, reRooted(project.preferred().path, oldFolder, newFolder), pairs};
}

} // namespace Library
