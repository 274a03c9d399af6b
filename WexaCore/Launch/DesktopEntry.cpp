/*
 * Turns the bytes of a desktop file into a DesktopEntry, or throws a LaunchError that names the
 * file. load() reads the file with maxSize as its limit and hands the bytes to read(), which
 * parses them with KeyFile, checks group and type, copies the keys, and only then checks the name
 * and command. The exec text leaves here with quotes and field codes intact, for DesktopExec to
 * split and expand.
 */
#include "WexaCore/Launch/DesktopEntry.h"

#include "WexaCore/Launch/KeyFile.h"
#include "WexaCore/Launch/LaunchError.h"
#include "WexaCore/Support/RegularFile.h"

#include <QDebugStateSaver>
#include <QLocale>

namespace {

const QString group = QStringLiteral("Desktop Entry");

LaunchError unusable(const QString &path, const QString &reason)
{
    return LaunchError(
        QStringLiteral("Cannot use the application entry “%1”. %2").arg(path, reason));
}

} // namespace

DesktopEntry DesktopEntry::read(const QByteArray &bytes, const QString &path, const QString &id)
{
    const std::optional<KeyFile> file = KeyFile::parse(bytes);
    if (!file)
        throw unusable(path, QStringLiteral("It is not a desktop entry file."));
    if (!file->hasGroup(group))
        throw unusable(path, QStringLiteral("It has no [Desktop Entry] group."));
    // A missing Type reads as an empty string, so it is refused here too.
    if (file->string(group, QStringLiteral("Type")) != QLatin1String("Application"))
        throw unusable(path, QStringLiteral("It does not describe an application."));
    DesktopEntry entry;
    entry.id = id;
    entry.path = path;
    entry.hidden = file->boolean(group, QStringLiteral("Hidden"));
    entry.name = file->string(group, QStringLiteral("Name"));
    // Falls back to the plain Name when no translated key matches the locale.
    entry.displayName = file->localeString(group, QStringLiteral("Name"), QLocale().name());
    entry.exec = file->string(group, QStringLiteral("Exec"));
    entry.tryExec = file->string(group, QStringLiteral("TryExec"));
    entry.icon = file->localeString(group, QStringLiteral("Icon"), QLocale().name());
    entry.workingDirectory = file->string(group, QStringLiteral("Path"));
    entry.mimeTypes = file->list(group, QStringLiteral("MimeType"));
    entry.terminal = file->boolean(group, QStringLiteral("Terminal"));
    // A hidden entry returns before the checks below, because a file that only deletes an ID may
    // have neither name nor command.
    if (entry.hidden)
        return entry;
    if (entry.name.isEmpty())
        throw unusable(path, QStringLiteral("It has no name."));
    // Trimmed for the test only; a line of nothing but blanks would give no program to start.
    if (entry.exec.trimmed().isEmpty())
        throw unusable(path, QStringLiteral("It has no command line."));
    return entry;
}

DesktopEntry DesktopEntry::load(const QString &path, const QString &id)
{
    const RegularFile::Read file = RegularFile::read(path, maxSize);
    if (!file.ok())
        throw unusable(path, RegularFile::problem(file, maxSize));
    return read(file.bytes, path, id);
}

QDebug operator<<(QDebug debug, const DesktopEntry &entry)
{
    // Restores the caller's stream settings on return, since nospace() changes them.
    const QDebugStateSaver saver(debug);
    debug.nospace() << "DesktopEntry(" << entry.id << ", " << entry.path << ", " << entry.name
                    << ", exec " << entry.exec << ", " << entry.mimeTypes << ")";
    return debug;
}
