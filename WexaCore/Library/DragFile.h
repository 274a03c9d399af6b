#pragma once

#include <QString>

class QDateTime;
class QTimeZone;
struct Run;

// The files that stand for builds dragged out of the window, in a folder of their own. Each is
// a copy of the stored mesh, never a link to it: whatever the drop target does with the file
// (a slicer that rewrites it, a user who edits it) cannot reach the build history. Each drag
// gets a file of its own, so a drop still reading an earlier file never sees it replaced.
// Safe on any thread and across processes; meant for the pool, as a mesh can be large.
namespace DragFile {

// How long a drag file is kept: a drop reads it as it lands, a slicer perhaps a little later.
inline constexpr qint64 keepSeconds = 60 * 60;

// Copies `mesh` into `folder` (made when missing, for the user alone: mode 0700) under
// RunDrag::fileName, or, when that name is taken, the same with "-2", "-3" … before ".stl";
// returns the new file's path. Throws FileError when the folder cannot be made or is not the
// user's own, or the mesh cannot be copied; no part of a copy stays behind.
QString make(const QString &folder, const QString &scriptPath, const Run &run, const QString &mesh,
    const QTimeZone &timeZone);

// Removes the files in `folder` last changed more than keepSeconds before `now`; folders and
// links are left alone. Never throws.
void prune(const QString &folder, const QDateTime &now);

} // namespace DragFile
