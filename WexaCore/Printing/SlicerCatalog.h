#pragma once

#include "WexaCore/Printing/Slicer.h"

#include "WexaCore/Launch/DesktopEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

// The slicers we know by name, which seed the list of a user who has stored none.
namespace SlicerCatalog {

struct Candidate
{
    // The slicer's name in the list.
    QString name;
    // The names its desktop entries go by, compared without case, spaces or hyphens.
    QStringList entryNames;
};

// Bambu Studio, OrcaSlicer, PrusaSlicer, SuperSlicer and Cura, in that order: the first is the
// default slicer, and our 3MF projects are written in Bambu Studio's dialect, which OrcaSlicer
// also reads.
const QList<Candidate> &candidates();

// For each candidate in order, a slicer with a new id that starts the first of the entries
// (in their given order) whose Name is one of the candidate's and which opens 3MF or STL files;
// candidates without such an entry are left out. Its target is the entry's desktop file ID.
QList<Slicer> installed(const QList<DesktopEntry> &entries);

} // namespace SlicerCatalog
