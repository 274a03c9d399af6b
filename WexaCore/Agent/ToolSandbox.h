#pragma once

#include <QJsonObject>
#include <QString>

class AgentHost;

// Where the file tools and shell commands may work. The folder must be a project folder the
// library knows, or the open model's project, and every path must stay inside it, compared as
// written and as real paths, so neither "..", nor an absolute path, nor a symbolic link leads
// out.
namespace AgentTools {

// The folder to work in: the `folder` argument ("~" expanded, standardised) when it is one of
// the library's project folders or lies inside one, else the open model's project folder.
// Refuses a path that is no folder, a folder outside every project and the want of a project.
QString projectRoot(const QJsonObject &arguments, const AgentHost &host);

// `folder`, standardised, when its real path is that of a project folder the library knows or
// the open model's; refuses any other folder, so nothing elsewhere on disk is taken for a project.
QString knownProject(const QString &folder, const AgentHost &host);

// The standardised path of `path` (absolute, or relative to the root) when it is the root or
// lies below it; refuses one that leads out.
QString inside(const QString &root, const QString &path);

// Whether `path` is `folder` or lies below it, as text; both standardised.
bool within(const QString &folder, const QString &path);

// The path relative to the root for a path inside() answered: "" for the root itself.
QString relative(const QString &root, const QString &path);

} // namespace AgentTools
