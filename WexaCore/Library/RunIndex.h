#pragma once

#include "WexaCore/Library/Run.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The file "index.json" of a history folder: a JSON array of runs, newest first, pretty-printed
// with sorted keys.
namespace RunIndex {

// The index's name in its history folder.
inline const QString fileName = QStringLiteral("index.json");

// The largest index read whole: about a hundred thousand records, far more than any history
// holds now that long values are kept in files of their own (StoredValue).
inline constexpr qint64 maxFile = 256 * 1024 * 1024;
// The largest index read at all. An index larger than maxFile was written before long values
// were kept apart, each record holding its values in full (a record of a list of 300,000
// numbers takes 8 MB): it is read record by record from the mapped file, so what it costs is
// one record at a time beside the runs read, and the store's next write keeps its long values
// apart and makes it small again.
inline constexpr qint64 maxLegacyFile = qint64(16) * 1024 * 1024 * 1024;

// What reading an index found. A damaged index (not an array, or holding records that do not
// decode, or unreadable) still yields every record that decodes; the store sets the file aside
// before it writes, so the records it could not read are never lost. An index that is not a
// regular file, or is larger than maxLegacyFile, is refused: it reads as no runs, the store
// changes nothing and the file is left as it is.
struct Contents
{
    enum class State { missing, sound, damaged, refused };
    QList<Run> runs;
    State state = State::missing;
    // Why a refused index was not read, as a sentence naming the file; empty otherwise.
    QString problem;
};

// Sorted by date, newest first; runs of equal dates keep their order.
void sortNewestFirst(QList<Run> &runs);

Contents decode(const QByteArray &bytes);
// The same, one record at a time: for an index larger than maxFile. A record that is not JSON
// ends the reading there, as damage.
Contents decodeByRecord(QByteArrayView bytes);
Contents read(const QString &indexPath);

// Sorts and encodes. Throws RunStoreError for a run that JSON cannot hold.
QByteArray encode(QList<Run> runs);

} // namespace RunIndex
