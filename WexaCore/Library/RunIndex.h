#pragma once

#include "WexaCore/Library/Run.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The file "index.json" of a history folder: a JSON array of runs, newest first, pretty-printed
// with sorted keys.
namespace RunIndex {

// The largest index read: about a hundred thousand records, far more than any history holds.
inline constexpr qint64 maxFile = 256 * 1024 * 1024;

// What reading an index found. A damaged index (not an array, or holding records that do not
// decode, or unreadable) still yields every record that decodes; the store sets the file aside
// before it writes, so the records it could not read are never lost. An index that is not a
// regular file, or is larger than maxFile, is refused: it reads as no runs, the store changes
// nothing and the file is left as it is.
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
Contents read(const QString &indexPath);

// Sorts and encodes. Throws RunStoreError for a run that JSON cannot hold.
QByteArray encode(QList<Run> runs);

} // namespace RunIndex
