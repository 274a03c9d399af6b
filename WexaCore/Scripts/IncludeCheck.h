#pragma once

#include "WexaCore/Scripts/IncludedFile.h"

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// Finds the files a script reaches the way OpenSCAD on Linux finds them: an include or use
// name beside the including file, then in each library folder; an absolute name as it is.
// Only regular files are followed, each read at most once and up to a size cap, so a FIFO, a
// device, a folder, a huge file or a cycle of includes never hangs. Pure apart from reading
// the file system; never throws.
namespace IncludeCheck {

// Larger include files are left out of the closure rather than read.
inline constexpr qint64 maxFileSize = 8 * 1024 * 1024;

// The folders OpenSCAD searches: those of OPENSCADPATH (":"-separated, relative ones taken
// from the current folder), the user's "~/.local/share/OpenSCAD/libraries", then the
// "share/openscad/libraries" installed beside the given OpenSCAD executable (none when no
// executable is given). In standard form; none is tested for existence.
QStringList libraryPaths(const QProcessEnvironment &environment, const QString &home,
    const QString &openscadExecutable = {});

// Where to put an include that cannot be found, naming the folders libraryPaths() lists in its
// order: "Install them in a folder of OPENSCADPATH, in ~/.local/share/OpenSCAD/libraries or in
// the libraries folder installed with OpenSCAD, or keep them next to the script."
QString whereToInstall();

// The include and use names of a text in order of their lines, one a line, repeats kept.
QStringList includeNames(const QString &text);

// Every file the script reaches, depth first, each directly followed by what it brings in:
// include and use files with their text, and the files of literal import() and surface()
// calls with the SHA-256 of their bytes. An import name is looked up beside the file that
// names it, then beside the script. `problems`, when given, receives a sentence for each file
// that was not followed (not a regular file, too large, not UTF-8 text) and each cycle.
QList<IncludedFile> closure(const QString &scriptPath, const QString &text,
    const QStringList &libraryPaths, QStringList *problems = nullptr);

// The names that resolve to no regular file beside the script or in a library folder, in
// order; a name given twice and missing is listed twice. `exists` replaces the file test.
QStringList unresolved(const QStringList &names, const QString &scriptPath,
    const QStringList &libraryPaths, const std::function<bool(const QString &)> &exists = {});

} // namespace IncludeCheck
