#pragma once

#include <QDebug>
#include <QHash>
#include <QString>

// One script of the library: its path, spelled as it was found or added, and whether a file was
// there when the entry was made (a missing one still shows, marked as missing).
struct ScriptEntry
{
    QString path;
    bool exists = false;

    // The identifier in lists: the path as spelled.
    const QString &id() const { return path; }
    // Symbolic links resolved, then standardised (Library::identity).
    QString identity() const;
    // What the library shows: ExportNamer::displayName of the path.
    QString name() const;
    // A flattened variant: "<project>/dist/<name>_wexa.scad".
    bool isVariant() const;

    friend bool operator==(const ScriptEntry &, const ScriptEntry &) = default;
};

inline size_t qHash(const ScriptEntry &entry, size_t seed = 0)
{
    return qHashMulti(seed, entry.path, entry.exists);
}

QDebug operator<<(QDebug debug, const ScriptEntry &entry);
