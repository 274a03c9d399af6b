#pragma once

#include "WexaCore/Library/ScriptEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

// How the library finds its scripts on disk. Listings skip hidden items and never descend
// further than the layout says; a folder that cannot be listed counts as empty. Nothing throws;
// every function may run on any thread, several at a time.
namespace Library {

// The scripts of a library folder: its own src (and then its dist), then for each folder in it,
// in natural order, that folder's src and dist. Results are spelled under the folder as given,
// even when it is, or lies under, a symbolic link.
QStringList scan(const QString &folder);

// The flattened variants ("*_wexa.scad") of a dist folder, in file-name order.
QStringList wexaFiles(const QString &distFolder);

// What adding a folder brings into the library: the scripts directly in it, then its scan.
QStringList imports(const QString &folder);

// The list without repeated files (same identity); the first spelling is kept, order kept.
QStringList unique(const QStringList &paths);

// The scans of the folders, then the files, as entries in name order: only ".scad" files, each
// file once (first spelling wins); a file that is gone stays, with exists false.
QList<ScriptEntry> entries(const QStringList &folders, const QStringList &files);

} // namespace Library
