#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// How an AppImage is started. An AppImage mounts itself with FUSE; on a machine without it (no
// /dev/fuse, or no fusermount to mount with, as in many containers and minimal installs) it fails
// before OpenSCAD starts, unless it is told to unpack itself into a temporary folder and run from
// there. Every OpenSCAD run takes its environment from here, so a downloaded copy answers there
// too. File tests only; safe on any thread.
namespace AppImageRun {

// The variable that makes an AppImage unpack itself instead of mounting.
inline constexpr const char *extractVariable = "APPIMAGE_EXTRACT_AND_RUN";

// An ELF file with the AppImage mark ("AI" and the type byte 1 or 2 at offset 8).
bool isAppImage(const QString &path);
// FUSE can mount: the device exists and a fusermount (or fusermount3) is in one of the folders.
bool fuseUsable(const QString &device, const QStringList &searchPath);
// The environment to start `program` with: the process's own, plus the unpacking variable when
// the program is an AppImage and FUSE cannot mount here (/dev/fuse and PATH).
QProcessEnvironment environment(const QString &program);

} // namespace AppImageRun
