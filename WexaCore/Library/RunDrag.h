#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

class QTimeZone;
struct Run;

// The rules for dragging builds: the text that names a dragged build inside the program, how a
// drop's strings are read back, and the file name of a build dragged out as STL.
namespace RunDrag {

// "run:" and the id in upper case.
QString payload(const QUuid &id);
// The first string of the form "run:<uuid>" (either case); nullopt when there is none.
std::optional<QUuid> id(const QStringList &strings);
// The script's display name, "_", the build's name (or its time as "HHmm" in `timeZone` when it
// has none that survives sanitising) and ".stl". Never hidden and never over 255 bytes.
QString fileName(const QString &scriptPath, const Run &run, const QTimeZone &timeZone);

} // namespace RunDrag
