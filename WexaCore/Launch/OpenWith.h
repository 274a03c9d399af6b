#pragma once

#include "WexaCore/Launch/DesktopEntry.h"

#include <QList>
#include <QString>

#include <optional>

// The offer to open a file just written in an application that reads it: the alert's text, the
// applications of its menu and the one chosen in advance. The window shows it and, when the
// user answers Open, calls Launcher::open() with the chosen entry and shows its error.
struct OpenWith
{
    // "Open part.3mf?"
    QString message;
    // The installed applications that open the file, the user's default first.
    QList<DesktopEntry> applications;
    // The index in `applications` chosen in advance: the first whose desktop file ID holds
    // "bambu" in any letter case, since our 3MF projects are written in Bambu Studio's dialect,
    // else the first.
    qsizetype selected = 0;

    // The offer for the file, or nullopt when no installed application opens it: then nothing
    // is shown.
    static std::optional<OpenWith> offer(const QString &file);
    // The same for a list of applications found beforehand.
    static std::optional<OpenWith> offer(const QString &file, QList<DesktopEntry> applications);

    // The installed applications that open the file: those MimeApps orders for the file's own
    // types, then those for the types they are subclasses of, each listed once.
    static QList<DesktopEntry> applicationsFor(const QString &file);

    friend bool operator==(const OpenWith &, const OpenWith &) = default;
};
