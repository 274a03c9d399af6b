#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// Removes what atomic writes that were killed midway leave in a folder: the temporary files
// AtomicFile::write names after their targets. Only a regular file (links not followed) whose
// name is such a temporary name, for a target the caller takes for its own, and that is older
// than the grace period (so a write under way is never touched) is removed; anything else
// stays. Reads the folder: call off the main thread.
namespace TemporarySweep {

// How old a leftover of a killed write must be before it is removed.
inline constexpr qint64 graceSeconds = 10 * 60;

// The names it removed. Never throws; a file that cannot be removed stays.
QStringList sweep(const QString &folder, const std::function<bool(const QString &target)> &ours,
    const QDateTime &now);

} // namespace TemporarySweep
