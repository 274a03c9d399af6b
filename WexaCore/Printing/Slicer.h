#pragma once

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// A slicer the user hands builds to. Printers and the default-slicer setting name it by `name`.
struct Slicer
{
    QUuid id;
    QString name;
    // What starts it, in one of four forms, a leading "~" standing for the home folder:
    // - a desktop entry: a desktop file ID ("PrusaSlicer.desktop") or the path of a .desktop file;
    // - an AppImage: the path of a file ending in ".AppImage" (any letter case), spaces and all;
    // - "flatpak run" followed by the application's ID and any options;
    // - any other command line, split as QProcess::splitCommand() does, so a path with spaces
    //   is written in double quotes.
    QString target;

    enum class Kind { desktopEntry, appImage, flatpak, command };
    Kind kind() const;

    // The command line that hands the file to this slicer, program first; the file is always one
    // whole argument, after everything the target gives. A desktop entry's Exec line is expanded
    // for the file; a Flatpak gets the file through Flatpak's file forwarding, so the sandboxed
    // application can read it wherever it is. The program is as written, to be looked up by
    // Launcher. Throws SlicerError when the target is blank or its desktop entry is not
    // installed, LaunchError when that entry cannot be used.
    QStringList command(const QString &file) const;

    // Starts the slicer on the file. Throws what command() throws, and LaunchError when the
    // program is not found or cannot be started.
    void launch(const QString &file) const;

    QJsonObject toJson() const;
    // nullopt unless the value is an object whose "id" is a UUID and "name" and "target" texts.
    static std::optional<Slicer> fromJson(const QJsonValue &json);

    // The stored list, read whole: nullopt when the value is not an array or any element is not
    // a slicer, so a damaged list is replaced rather than half read.
    static std::optional<QList<Slicer>> listFromJson(const QJsonValue &json);
    static QJsonArray listToJson(const QList<Slicer> &slicers);

    friend bool operator==(const Slicer &, const Slicer &) = default;
};

size_t qHash(const Slicer &slicer, size_t seed = 0);
QDebug operator<<(QDebug debug, const Slicer &slicer);
