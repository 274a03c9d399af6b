#pragma once

#include "WexaCore/Builds/OpenSCADAbilities.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QWaitCondition>

#include <functional>
#include <optional>

// The process-wide memory of what each OpenSCAD executable answered, keyed by its path and
// modification time: a replaced executable is asked again, an unchanged one never, also when it
// gave no answer (a broken path is not started again on every build). Thread-safe: callers that
// want one executable's answer at the same time wait for the one ask in flight, so a window
// that asks at start and builds at once starts OpenSCAD for its answers only once.
class VersionMemo
{
public:
    static VersionMemo &shared();

    // The key of an executable: its path, "@" and its modification time in milliseconds since
    // 1970 (0 when it cannot be read).
    static QString key(const QString &binary);

    std::optional<OpenSCADAbilities> find(const QString &key) const;
    // The kept answer for `key`, else what `ask` answers, kept. Blocks while another thread asks
    // for the same key; call off the main thread.
    OpenSCADAbilities answer(const QString &key, const std::function<OpenSCADAbilities()> &ask);
    // Drops every answer of this path, so the next look-up asks again (a test of a chosen path).
    void forget(const QString &binary);

private:
    mutable QMutex m_mutex; // guards m_answers and m_asking
    QHash<QString, OpenSCADAbilities> m_answers;
    // The keys being asked right now, and the wait for one of them to be answered.
    QSet<QString> m_asking;
    QWaitCondition m_asked;
};
