#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// Removes what writes that were killed midway leave in a folder: the temporary files
// AtomicFile::write names after their targets, or other files of names only this program makes.
// Only a regular file (links not followed) whose name is such a name, and that is older than the
// grace period (so a write under way is never touched) is removed; anything else stays. Reads
// the folder: call off the main thread.
namespace TemporarySweep {

// How old a leftover of a killed write must be before it is removed.
inline constexpr qint64 graceSeconds = 10 * 60;

// Removes the temporary files of atomic writes for a target the caller takes for its own. The
// names it removed. Never throws; a file that cannot be removed stays.
QStringList sweep(const QString &folder, const std::function<bool(const QString &target)> &ours,
    const QDateTime &now);

// Removes the files among those `nameFilters` match (wildcards, as QDir takes them) whose name
// `ours` takes for one this program made. The names it removed. Never throws; a file that cannot
// be removed stays.
QStringList sweepFiles(const QString &folder, const QStringList &nameFilters,
    const std::function<bool(const QString &name)> &ours, const QDateTime &now);

} // namespace TemporarySweep
