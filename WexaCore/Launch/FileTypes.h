#pragma once

#include <QString>
#include <QStringList>

// The MIME types an application may claim to open a file by, as the shared MIME database names
// them (aliases resolved to their type).
namespace FileTypes {

// The file's own types, most specific first: the type the database gives the file, then every
// other type its name matches. Two packages can claim one extension (PrusaSlicer's package adds
// application/sla for *.stl beside the database's model/stl), and an application listing either
// type opens the file.
QStringList of(const QString &path);

// The types those types are subclasses of, nearest first, without application/octet-stream,
// which every binary file is and which says nothing about who can read it.
QStringList ancestors(const QStringList &types);

// The type a name stands for: an alias becomes its type, an unknown name stays as it is.
QString canonical(const QString &name);

} // namespace FileTypes
