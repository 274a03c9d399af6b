/*
 * Lists the startable desktop entries by walking the applications folder under each data folder in
 * precedence order. installed() takes the files entriesIn() finds, claims each ID in a set, and
 * keeps an entry only if it loads, is neither hidden nor bound to a terminal, and passes canRun().
 * find() searches that same list, so an entry filtered out there cannot be found by its ID either.
 * Nothing is cached: each call walks the folders and reads the files again.
 */
#include "WexaCore/Launch/Applications.h"

#include "WexaCore/Launch/LaunchError.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace {

struct Found
{
    QString id;
    QString path;
};

// The entries of one applications folder, by ID; an ID is the path below the folder with "/"
// made "-".
QList<Found> entriesIn(const QString &folder)
{
    QList<Found> found;
    const QDir root(folder);
    QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files,
        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (files.hasNext()) {
        const QString path = files.next();
        // The ID comes from the relative path, so "vendor/app.desktop" below the folder becomes
        // "vendor-app.desktop".
        found.append(
            {root.relativeFilePath(path).replace(QLatin1Char('/'), QLatin1Char('-')), path});
    }
    // Directory iteration has no fixed order; sorting by ID keeps the listing the same from run to
    // run.
    std::sort(
        found.begin(), found.end(), [](const Found &a, const Found &b) { return a.id < b.id; });
    return found;
}

// An entry without TryExec counts as runnable. A value with "/" is tested as that very file, a
// bare name is searched on PATH.
bool canRun(const DesktopEntry &entry)
{
    if (entry.tryExec.isEmpty())
        return true;
    const QFileInfo program(entry.tryExec);
    if (entry.tryExec.contains(QLatin1Char('/')))
        return program.isFile() && program.isExecutable();
    return !QStandardPaths::findExecutable(entry.tryExec).isEmpty();
}

} // namespace

QStringList Applications::dataFolders()
{
    QStringList folders;
    for (const QString &folder :
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders.append(QDir::cleanPath(folder));
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    for (const QString &flatpak : {home + QStringLiteral("/flatpak/exports/share"),
             QStringLiteral("/var/lib/flatpak/exports/share")}) {
        // Both sides are cleaned paths, so a folder the session lists with a trailing slash is
        // still recognised and keeps its place.
        if (!folders.contains(QDir::cleanPath(flatpak)))
            folders.append(QDir::cleanPath(flatpak));
    }
    folders.removeDuplicates();
    return folders;
}

QList<DesktopEntry> Applications::installed()
{
    QList<DesktopEntry> entries;
    QSet<QString> seen;
    for (const QString &folder : dataFolders()) {
        for (const Found &found : entriesIn(folder + QStringLiteral("/applications"))) {
            if (seen.contains(found.id))
                continue;
            // The ID is claimed before the file is read, so a hidden, broken or unrunnable entry
            // still hides the same ID in later folders.
            seen.insert(found.id);
            try {
                const DesktopEntry entry = DesktopEntry::load(found.path, found.id);
                if (!entry.hidden && !entry.terminal && canRun(entry))
                    entries.append(entry);
            } catch (const LaunchError &) {
                // A broken file is one application fewer, never a failed listing.
            }
        }
    }
    return entries;
}

std::optional<DesktopEntry> Applications::find(const QString &id)
{
    for (const DesktopEntry &entry : installed()) {
        if (entry.id == id)
            return entry;
    }
    return std::nullopt;
}
