#pragma once

#include "WexaCore/Library/Run.h"
#include "WexaCore/Support/BlobStore.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The files in which a history folder keeps the long values of its builds: "values/<hash>"
// (BlobStore), each content once for all the builds that have it, named in their records by
// reference (StoredValue). The index then grows by a few hundred bytes a build whatever the
// values, and reading and writing it costs the same for a list of 300,000 numbers as for three.
// The store calls these while it holds the history's lock.
namespace HistoryValues {

BlobStore files(const QString &historyFolder);

// Throws RunStoreError when the run holds a long value that cannot be kept: a number that is
// not finite, or a list or text too long for a file of its own. Reads no file.
void check(const Run &run);

// Moves the long values the runs hold into the history's files, leaving the references in the
// records. A run made by a build gets its long values kept here before its record is written;
// records read from an index written before long values were kept apart get theirs kept the
// next time the index is written, which makes it small again. A value that cannot be kept (one
// of such an old record past StoredValue::maxBytes) stays in its record. Throws FileError when a
// file cannot be written. True when a value moved.
bool keep(QList<Run> &runs, const QString &historyFolder);
// The same for the one run, and a value that cannot be kept throws RunStoreError.
void keep(Run &run, const QString &historyFolder);

// Whether a run holds a long value in its record.
bool holdsLong(const QList<Run> &runs);
// The hashes the runs' references name.
QSet<QString> referenced(const QList<Run> &runs);

// The run's values, the stored ones read back. A stored value that cannot be read back (its file
// missing or damaged) is left out and a sentence naming the value and the file is appended to
// `problems`; every other value is there.
ParamValues read(const Run &run, const QString &historyFolder, QStringList *problems = nullptr);

// Removes the files of the `released` hashes that neither `runs`, the index just written, nor an
// index set aside beside it ("index.broken*.json") names. Nothing is removed when an index set
// aside cannot be read whole. Never throws.
void release(const QString &historyFolder, const QSet<QString> &released, const QList<Run> &runs);

// Removes the files no index of the folder names, once older than the sweep's grace, and the
// temporary files of killed writes; nothing when an index of the folder cannot be read whole.
// Never throws.
void sweep(const QString &historyFolder, const QDateTime &now);

} // namespace HistoryValues
