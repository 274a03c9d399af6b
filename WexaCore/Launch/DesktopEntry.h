#pragma once

#include <QByteArray>
#include <QDebug>
#include <QString>
#include <QStringList>

// One application's desktop entry: what the launcher needs of its [Desktop Entry] group.
struct DesktopEntry
{
    // The desktop file ID ("org.example.App.desktop"), empty for a file outside the
    // applications folders.
    QString id;
    // The file the entry was read from; the %k field code gives it.
    QString path;
    // Name as written, for recognising a known application whatever the user's language.
    QString name;
    // Name in the user's language, for menus and the %c field code.
    QString displayName;
    // The Exec command line with the string escapes undone and its quoting still in place.
    QString exec;
    QString tryExec;
    QString icon;
    // The Path key: the folder the program starts in, empty to inherit ours.
    QString workingDirectory;
    QStringList mimeTypes;
    // Hidden=true: the entry is deleted and hides entries of its ID in later folders.
    bool hidden = false;
    // Terminal=true: the program needs a terminal to run in. (NoDisplay only keeps an entry out
    // of menus; it still opens files, so it is not read.)
    bool terminal = false;

    // The largest entry file read: real ones are a few kilobytes, translations and all.
    static constexpr qint64 maxSize = 1024 * 1024;

    // The entry in a file's bytes. Throws LaunchError naming `path` when the bytes are not a
    // key file, have no [Desktop Entry] group, are not of Type=Application, or (unless hidden)
    // have no Name or no Exec line.
    static DesktopEntry read(const QByteArray &bytes, const QString &path, const QString &id);
    // The entry in the file at path; throws LaunchError also when it cannot be read.
    static DesktopEntry load(const QString &path, const QString &id);

    friend bool operator==(const DesktopEntry &, const DesktopEntry &) = default;
};

QDebug operator<<(QDebug debug, const DesktopEntry &entry);
