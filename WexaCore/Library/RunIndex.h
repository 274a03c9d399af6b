#pragma once

#include "WexaCore/Library/Run.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The file "index.json" of a history folder: a JSON array of runs, newest first, pretty-printed
// with sorted keys.
namespace RunIndex {

// What reading an index found. A damaged index (not an array, or holding records that do not
// decode, or unreadable) still yields every record that decodes; the store sets the file aside
// before it writes, so the records it could not read are never lost.
struct Contents
{
    enum class State { missing, sound, damaged };
    QList<Run> runs;
    State state = State::missing;
};

// Sorted by date, newest first; runs of equal dates keep their order.
void sortNewestFirst(QList<Run> &runs);

Contents decode(const QByteArray &bytes);
Contents read(const QString &indexPath);

// Sorts and encodes. Throws RunStoreError for a run that JSON cannot hold.
QByteArray encode(QList<Run> runs);

} // namespace RunIndex
