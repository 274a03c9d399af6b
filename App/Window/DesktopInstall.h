#pragma once

#include <QString>

// The desktop entry that lets the file manager open OpenSCAD scripts with this studio.
// `cmake --install` puts the entry and its icon in the system's folders; the program also writes
// a copy of both into the user's folders when it starts, with the same id and naming the
// executable that runs, so a build started from its build folder is the one the desktop opens
// files with (for an installed program the copy names the installed one).
namespace DesktopInstall {

// The reverse-DNS id of the desktop entry, the icon, the AppStream metainfo and the window's
// desktop file name.
inline const QString id = QStringLiteral("org.tolvan.studio");
inline const QString fileName = id + QStringLiteral(".desktop");
// The icon, in the program's resources, as the window and the user's icon folder take it.
inline const QString iconResource = QStringLiteral(":/desktop/") + id + QStringLiteral(".svg");
// The type the shared MIME database gives "*.scad" files.
inline const QString scriptType = QStringLiteral("application/x-openscad");

// The installed entry's text with its Exec line naming the executable: quoted as the desktop
// entry format asks, with %F for the files.
QString entry(const QString &executable);
// Writes the entry into <dataHome>/applications and the icon into the hicolor theme there,
// each unless it holds that text already, and removes the entry an earlier version wrote under
// its old name. Returns whether the files hold them now; a failed write leaves the desktop as it
// was.
bool install(const QString &executable, const QString &dataHome);

} // namespace DesktopInstall
