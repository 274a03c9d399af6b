#pragma once

#include "WexaCore/Library/ScriptEntry.h"

#include <QDateTime>
#include <QDebug>
#include <QList>
#include <QString>

#include <optional>

// A project of the library: a folder P whose scripts lie in P/src (with flattened variants in
// P/dist), or a loose script that forms a project of its own.
struct Project
{
    // P's path; for a loose script, the script's own path.
    QString id;
    // P's folder name; for a loose script, its display name.
    QString name;
    // The folder the project lies in (P's parent; for a loose script the script's folder),
    // shown as the project's location.
    QString folder;
    // Never empty.
    QList<ScriptEntry> scripts;
    std::optional<QDateTime> created;
    std::optional<QDateTime> edited;

    QString identity() const;
    // The first script that exists, else the first script. Requires scripts not empty.
    const ScriptEntry &preferred() const;
    // No script exists (also true for an empty list).
    bool missing() const;
    // Every script that exists is a flattened variant: only the published copy is left.
    bool sourceMissing() const;
    // One of the scripts is at exactly this path.
    bool holds(const QString &path) const;

    friend bool operator==(const Project &, const Project &) = default;
};

size_t qHash(const Project &project, size_t seed = 0);
QDebug operator<<(QDebug debug, const Project &project);
