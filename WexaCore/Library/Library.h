#pragma once

#include "WexaCore/Library/ScriptEntry.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Project membership and path identity. Paths are absolute file paths; none of these throws,
// and all may run on any thread.
namespace Library {

// Where a script belongs: the project's id, name and the folder the project lies in.
struct Place
{
    QString id;
    QString name;
    QString folder;

    friend bool operator==(const Place &, const Place &) = default;
};

// P/src/x.scad (extension in any case) and P/dist/x_wexa.scad belong to P; anything else is a
// loose script, a project of its own.
Place project(const QString &scriptPath);

// The project folder of a script, or nullopt for a loose script.
std::optional<QString> projectFolder(const QString &scriptPath);

// The path with its symbolic links resolved, then standardised. A path that does not exist
// (wholly or in part) keeps its missing components after the resolved part, so two missing
// files never share an identity; a relative path is taken from the current folder.
QString identity(const QString &path);

// Identity to the set of standardised spellings (links not resolved) met for it.
QHash<QString, QSet<QString>> spellings(const QStringList &paths);

// Re-keys a hidden set stored by spelling to identities; a mark on one of several spellings of
// the same file is dropped.
QSet<QString> hiding(const QSet<QString> &hidden, const QHash<QString, QSet<QString>> &spellings);

// The name order of scripts: display names in natural order, then paths in plain order.
bool byName(const ScriptEntry &a, const ScriptEntry &b);

// Plain string order for tie-breaks: Unicode scalar values after canonical (NFC) normalisation.
bool plainLess(const QString &a, const QString &b);

// Natural order of the last path components (the file-name order of listings).
bool fileNameLess(const QString &a, const QString &b);

// The last extension of the file name is "scad" in any letter case (a hidden name such as
// ".scad" has no extension).
bool hasScadExtension(const QString &path);

// "main.scad" (exact case) first, then file-name order.
bool mainFirstLess(const QString &a, const QString &b);

} // namespace Library
