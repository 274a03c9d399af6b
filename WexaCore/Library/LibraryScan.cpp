#include "WexaCore/Library/LibraryScan.h"

#include "WexaCore/Library/Library.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace Library {

namespace {

// Direct contents, hidden items skipped. System entries (dangling links, sockets) are listed
// too: items are not tested for being files.
QFileInfoList listing(const QString &folder)
{
    return QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
}

QStringList scriptsOf(const QString &folder)
{
    QStringList found;
    for (const QFileInfo &item : listing(folder + QStringLiteral("/src"))) {
        if (hasScadExtension(item.fileName()))
            found.append(item.filePath());
    }
    std::stable_sort(found.begin(), found.end(), mainFirstLess);
    return found;
}

// Listing happens under the resolved folder; what is found is spelled under the given one.
// (Listing a folder yields its own spelling followed by "/" and the item's name.)
QString shown(const QString &found, const QString &resolved, const QString &given)
{
    const QString prefix = resolved == QLatin1String("/") ? resolved : resolved + QLatin1Char('/');
    if (!found.startsWith(prefix))
        return found;
    const QString rest = found.mid(prefix.size());
    return given == QLatin1String("/") ? given + rest : given + QLatin1Char('/') + rest;
}

} // namespace

QStringList wexaFiles(const QString &distFolder)
{
    QStringList found;
    for (const QFileInfo &item : listing(distFolder)) {
        if (item.fileName().endsWith(QLatin1String("_wexa.scad")))
            found.append(item.filePath());
    }
    std::stable_sort(found.begin(), found.end(), fileNameLess);
    return found;
}

QStringList scan(const QString &folder)
{
    const QString given = QDir::cleanPath(QDir(folder).absolutePath());
    const QString resolved = identity(given);

    QStringList found = scriptsOf(resolved);
    if (!found.isEmpty())
        found += wexaFiles(resolved + QStringLiteral("/dist"));

    // Foundation's is-directory value does not follow a symbolic link: a linked folder inside
    // the library is not taken as a project (lstat, not stat).
    QStringList folders;
    for (const QFileInfo &item : listing(resolved)) {
        if (item.isDir() && !item.isSymLink())
            folders.append(item.filePath());
    }
    std::stable_sort(folders.begin(), folders.end(), fileNameLess);
    for (const QString &sub : folders) {
        found += scriptsOf(sub);
        found += wexaFiles(sub + QStringLiteral("/dist"));
    }
    for (QString &path : found)
        path = shown(path, resolved, given);
    return found;
}

QStringList imports(const QString &folder)
{
    QStringList found;
    for (const QFileInfo &item : listing(folder)) {
        if (hasScadExtension(item.fileName()))
            found.append(item.filePath());
    }
    std::stable_sort(found.begin(), found.end(), fileNameLess);
    found += scan(folder);
    return unique(found);
}

QStringList unique(const QStringList &paths)
{
    QSet<QString> seen;
    QStringList kept;
    for (const QString &path : paths) {
        const QString key = identity(path);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(path);
    }
    return kept;
}

QList<ScriptEntry> entries(const QStringList &folders, const QStringList &files)
{
    QStringList all;
    for (const QString &folder : folders)
        all += scan(folder);
    all += files;

    QSet<QString> seen;
    QList<ScriptEntry> result;
    for (const QString &path : std::as_const(all)) {
        if (!hasScadExtension(path))
            continue;
        const QString key = identity(path);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.append(ScriptEntry {path, QFileInfo::exists(path)});
    }
    std::stable_sort(result.begin(), result.end(), byName);
    return result;
}

} // namespace Library
