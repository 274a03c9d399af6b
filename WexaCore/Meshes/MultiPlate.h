#pragma once

#include <QList>
#include <QString>

struct ScriptSchema;

// Scripts that draw their parts as plates ("mw_plate_1", "mw_plate_2", … modules): the plates of
// a schema, and the small wrapper script through which OpenSCAD builds one plate. Pure functions,
// safe on any thread; PlateWrapper writes the wrapper file.
namespace MultiPlate {

// The schema's plate numbers, without repeats, ascending.
QList<qint64> plates(const ScriptSchema &schema);
// "mw_plate_" and the number.
QString module(qint64 plate);
// The wrapper's usual location: a hidden file beside the script, ".main-plate-2.scad" for
// main.scad and plate 2. PlateWrapper writes a unique file of this shape (a random part before
// ".scad"), so two builds of one plate never share a file.
QString wrapperURL(const QString &script, qint64 plate);
// The wrapper text: a comment naming the script, "use <" the absolute path of `used` (the script
// itself when empty, else a copy of it beside it) ">", and the plate module's call. Throws
// PlateWrapperError when a path holds ">" or a line break, which would end the use statement or
// the comment early and let the path write OpenSCAD code.
QString wrapper(const QString &script, qint64 plate, const QString &used = {});
// The script's display name (ExportNamer::displayName, given by the caller, which knows the
// library's names), " plate " and the number.
QString plateName(const QString &displayName, qint64 plate);

} // namespace MultiPlate
