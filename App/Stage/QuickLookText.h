#pragma once

#include "WexaCore/Library/Run.h"

#include <QString>
#include <QStringList>

// The texts of the quick look's header: the build's title, its subtitle of date, size and
// triangles, and the line of values that differ from the script's defaults.
namespace QuickLookText {

// The build's name, else "Build at " and its time in the user's short form.
QString title(const Run &run);
// The date and time, the size (when known) and the triangle count, joined by " · ".
QString subtitle(const Run &run);
// The "name = value" texts joined by " · ", or "Default values" for none.
QString values(const QStringList &changes);

} // namespace QuickLookText
