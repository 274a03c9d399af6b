#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Removes the temporary files our own writers leave beside a script when they are killed midway:
// the temporary files of atomic writes of the script, its values file and its parameter sets,
// the parse check's copy and echo file, and the plate builds' wrappers. Only a regular file whose
// name is exactly one of those patterns for this script, and that is older than the grace
// period (so a write under way is never touched), is removed; anything else is the user's.
// Reads the folder: call off the main thread.
namespace SideFileSweep {

inline constexpr qint64 graceSeconds = 600;

// Whether a file named `fileName`, beside a script named `scriptName` in its folder, is one of
// those files, whatever its age.
bool isLeftover(const QString &scriptName, const QString &fileName);

// The names it removed, in folder order. Never throws; a file that cannot be removed stays.
QStringList sweep(
    const QString &scriptPath, const QDateTime &now = QDateTime::currentDateTimeUtc());

} // namespace SideFileSweep
