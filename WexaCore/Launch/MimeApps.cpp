#include "WexaCore/Launch/MimeApps.h"

#include "WexaCore/Launch/Applications.h"
#include "WexaCore/Launch/FileTypes.h"
#include "WexaCore/Launch/KeyFile.h"
#include "WexaCore/Support/RegularFile.h"

#include <QStandardPaths>

#include <algorithm>

namespace {

// mimeapps.list files are short lists of IDs; anything larger is not one.
constexpr qint64 maxSize = 1024 * 1024;

QHash<QString, QStringList> group(const KeyFile &file, const QString &name)
{
    QHash<QString, QStringList> byType;
    for (const QString &key : file.keys(name))
        byType[FileTypes::canonical(key)].append(file.list(name, key));
    return byType;
}

QStringList desktopNames()
{
    QStringList names;
    const QString current = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    for (const QString &name : current.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        names.append(name.toLower());
    return names;
}

} // namespace

MimeApps::Choices MimeApps::read(const QString &path, bool desktopSpecific)
{
    const RegularFile::Read bytes = RegularFile::read(path, maxSize);
    const std::optional<KeyFile> file = bytes.ok() ? KeyFile::parse(bytes.bytes) : std::nullopt;
    if (!file)
        return {};
    Choices choices;
    choices.defaults = group(*file, QStringLiteral("Default Applications"));
    // The desktop-specific files may only name defaults.
    if (!desktopSpecific) {
        choices.added = group(*file, QStringLiteral("Added Associations"));
        choices.removed = group(*file, QStringLiteral("Removed Associations"));
    }
    return choices;
}

MimeApps MimeApps::load()
{
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    for (const QString &data : Applications::dataFolders())
        folders.append(data + QStringLiteral("/applications"));
    const QStringList desktops = desktopNames();
    MimeApps apps;
    for (const QString &folder : folders) {
        for (const QString &desktop : desktops) {
            apps.m_files.append(
                read(folder + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list"), true));
        }
        apps.m_files.append(read(folder + QStringLiteral("/mimeapps.list"), false));
    }
    return apps;
}

QStringList MimeApps::ordered(const QStringList &types, const QList<DesktopEntry> &installed) const
{
    const auto isInstalled = [&installed](const QString &id) {
        return std::any_of(installed.cbegin(), installed.cend(),
            [&id](const DesktopEntry &entry) { return entry.id == id; });
    };
    QStringList ids;
    QStringList removed;
    const auto add = [&](const QStringList &candidates) {
        for (const QString &id : candidates) {
            if (!ids.contains(id) && !removed.contains(id) && isInstalled(id))
                ids.append(id);
        }
    };
    for (const Choices &file : m_files) {
        for (const QString &type : types)
            add(file.defaults.value(type));
        for (const QString &type : types)
            add(file.added.value(type));
        for (const QString &type : types)
            removed.append(file.removed.value(type));
    }
    for (const DesktopEntry &entry : installed) {
        const bool lists = std::any_of(entry.mimeTypes.cbegin(), entry.mimeTypes.cend(),
            [&types](const QString &name) { return types.contains(FileTypes::canonical(name)); });
        if (lists)
            add({entry.id});
    }
    return ids;
}
