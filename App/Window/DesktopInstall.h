#pragma once

#include <QString>

// The desktop entry that lets the file manager open OpenSCAD scripts with this studio: written
// into the user's applications folder when the studio starts, naming the executable that runs,
// so a build started from its build folder is the one the desktop opens files with.
namespace DesktopInstall {

inline const QString fileName = QStringLiteral("tolvan.desktop");
// The type the shared MIME database gives "*.scad" files.
inline const QString scriptType = QStringLiteral("application/x-openscad");

// The entry's text for the executable: quoted as the desktop entry format asks, with %F for
// the files.
QString entry(const QString &executable);
// Writes the entry into <dataHome>/applications unless it holds that text already. Returns
// whether the file holds it now; a failed write leaves the desktop as it was.
bool install(const QString &executable, const QString &dataHome);

} // namespace DesktopInstall
