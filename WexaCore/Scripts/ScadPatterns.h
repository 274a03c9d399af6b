#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The line patterns the parser and the include resolution share.
namespace ScadPatterns {

// The name of an include or use line, "include <lib/x.scad>" or "use<x.scad>": the text
// between "<" and the first ">" exactly as written. The keyword must start the line (after
// white space) in lower case.
std::optional<QString> includeName(const QString &line);

// Whether a line may be an include or use line at all: after spaces and tabs it starts with
// "include" or "use". A cheap test for long files before includeName runs.
bool mayInclude(QStringView line);

// The file names of the literal import() and surface() calls on a line, as OpenSCAD reads
// the string: import("part.stl"), surface(file = "map.png"). Calls whose file is not a plain
// string literal are not seen; a line that starts with // gives none.
QStringList importNames(const QString &line);

} // namespace ScadPatterns
