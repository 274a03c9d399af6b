#pragma once

#include "WexaCore/Builds/OpenSCADAbilities.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <optional>

// The process-wide memory of what each OpenSCAD executable answered, keyed by its path and
// modification time: a replaced executable is asked again, an unchanged one never, also when it
// gave no answer (a broken path is not started again on every build). Thread-safe.
class VersionMemo
{
public:
    static VersionMemo &shared();

    // The key of an executable: its path, "@" and its modification time in milliseconds since
    // 1970 (0 when it cannot be read).
    static QString key(const QString &binary);

    std::optional<OpenSCADAbilities> find(const QString &key) const;
    void store(const QString &key, const OpenSCADAbilities &abilities);
    // Drops every answer of this path, so the next look-up asks again (a test of a chosen path).
    void forget(const QString &binary);

private:
    mutable QMutex m_mutex; // guards m_answers
    QHash<QString, OpenSCADAbilities> m_answers;
};
