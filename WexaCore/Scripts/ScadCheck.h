#pragma once

#include "WexaCore/Scripts/ScadFinding.h"

#include <QList>
#include <QString>

// Quick checks of a script that need no OpenSCAD, and OpenSCAD's own log turned into the same
// kind of findings. Pure functions, linear in the text; safe on any thread.
namespace ScadCheck {

// Unmatched and unclosed brackets, and assignments that lack their closing ";" (outside strings
// and comments), sorted by line; findings on one line keep that order.
QList<ScadFinding> local(const QString &text);

// Every log line holding "ERROR:" (an error) or else "WARNING:" (a warning), trimmed, with the
// line number it names; in log order.
QList<ScadFinding> fromLog(const QString &log);

} // namespace ScadCheck
