#pragma once

#include <QString>

// Re-indents a script: 4 spaces per open bracket, a line that begins with a closing bracket one
// level less, blanks trimmed at both ends of each line, line breaks written as LF.
// It never changes what OpenSCAD reads: the inside of a string or a comment (as OpenSCAD reads
// them, where a string runs over line breaks and a line comment runs to the next LF) is copied
// exactly, its blanks, line breaks and lone CRs included. Formatting formatted text gives it back.
// A text whose indentation would make it longer than itself and than any script Tolvan saves
// (SourceFile::limit units; deep nesting can ask for gigabytes) is given back unchanged.
namespace ScadFormat {

QString format(const QString &text);

} // namespace ScadFormat
