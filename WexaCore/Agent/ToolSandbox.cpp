#include "WexaCore/Agent/ToolSandbox.h"

#include "WexaCore/Agent/AgentHost.h"
#include "WexaCore/Library/Library.h"
#include "WexaCore/Support/ModelError.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString standardised(const QString &path)
{
    return QDir::cleanPath(
        QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

QString expandHome(const QString &path)
{
    if (path == QLatin1String("~"))
        return QDir::homePath();
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

// The project folders the agent may work in: those of the library's scripts and of the open
// model, as real paths.
QStringList knownProjects(const AgentHost &host)
{
    QStringList folders;
    const auto add = [&folders](const QString &script) {
        if (const std::optional<QString> folder = Library::projectFolder(script))
            folders.append(Library::identity(*folder));
    };
    for (const ScriptEntry &entry : host.modelService().entries())
        add(entry.path);
    if (const std::optional<QString> open = host.openPath())
        add(*open);
    return folders;
}

} // namespace

namespace AgentTools {

bool within(const QString &folder, const QString &path)
{
    if (folder == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

QString relative(const QString &root, const QString &path)
{
    return path == root ? QString() : QDir(root).relativeFilePath(path);
}

QString projectRoot(const QJsonObject &arguments, const AgentHost &host)
{
    const QJsonValue given = arguments.value(QStringLiteral("folder"));
    if (given.isString() && !given.toString().isEmpty()) {
        const QString folder = standardised(expandHome(given.toString()));
        if (!QFileInfo(folder).isDir())
            throw ModelError::refused(folder + QStringLiteral(" is not a folder."));
        const QString real = Library::identity(folder);
        for (const QString &project : knownProjects(host)) {
            if (within(project, real))
                return folder;
        }
        throw ModelError::refused(folder
            + QStringLiteral(" is not in a project of the library. Pass a project folder of a "
                             "model from list_models, or open a model."));
    }
    if (const std::optional<QString> open = host.openPath()) {
        if (const std::optional<QString> folder = Library::projectFolder(*open))
            return standardised(*folder);
    }
    throw ModelError::refused(QStringLiteral("No project is open. Open a model, or pass folder."));
}

QString knownProject(const QString &folder, const AgentHost &host)
{
    const QString given = standardised(folder);
    if (!knownProjects(host).contains(Library::identity(given)))
        throw ModelError::refused(given
            + QStringLiteral(" is not a project folder of the library. Pass a model's path or "
                             "project folder from list_models."));
    return given;
}

QString inside(const QString &root, const QString &path)
{
    const QString folder = standardised(root);
    const QString file
        = standardised(path.startsWith(QLatin1Char('/')) ? path : folder + QLatin1Char('/') + path);
    const QString outside = path + QStringLiteral(" is outside ") + folder
        + QStringLiteral(". The file tools stay in the project.");
    if (!within(folder, file))
        throw ModelError::refused(outside);
    // A symbolic link inside the folder may point anywhere; the real paths decide.
    if (!within(Library::identity(folder), Library::identity(file)))
        throw ModelError::refused(path + QStringLiteral(" leads outside ") + folder
            + QStringLiteral(" through a symbolic link. The file tools stay in the project."));
    return file;
}

} // namespace AgentTools
