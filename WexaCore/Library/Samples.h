#pragma once

#include <QList>
#include <QString>

// Eight small parametric parts written out once as ordinary projects, so a first-time user
// finds working models with customizer parameters in the library.
namespace Samples {

struct Sample
{
    // The project folder's name.
    QString name;
    // The whole script text.
    QString source;
};

// Wood screw, countersunk screw, hex bolt, socket bolt, hex nut, open box, round bowl and
// divided tray, in that order.
const QList<Sample> &all();

// Documents/Tolvan/Samples in the user's documents folder.
QString root();

// Writes each sample as <folder>/<name>/src/main.scad and returns how many were written. Writes
// nothing when anything is already at the folder's path, so samples the user deleted do not
// come back. A sample that cannot be written is skipped; nothing is thrown.
int install(const QString &folder);

} // namespace Samples
