#pragma once

#include <QStringView>

#include <optional>

// Reading OpenSCAD's log: the line of the script that a log line names.
namespace OpenSCADLog {

// The number after the first word "line" (any case, standing as a word) that is followed, past
// blanks and an optional ":", by a positive decimal number; none when no such word is there.
// Never fails; a number too large to be a line is passed over like a missing one.
std::optional<int> lineNumber(QStringView logLine);

} // namespace OpenSCADLog
