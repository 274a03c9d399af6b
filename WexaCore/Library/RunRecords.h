#pragma once

#include "WexaCore/Library/Run.h"

#include <QList>
#include <QUuid>

#include <optional>

// The rules that group a history's records into stacks, applied to the records as read from its
// index; the store reads and writes the index around them, under the history's lock.
namespace RunRecords {

// The record of the run `id`, or null.
Run *find(QList<Run> &runs, const QUuid &id);
// Puts `moving` and `target` in one stack, bringing along the stacks they were in; the target's
// stack id and name win, and a new id is made when neither was in one. The stack's id, or
// nullopt when either run is missing.
std::optional<QUuid> join(QList<Run> &runs, const QUuid &moving, const QUuid &target);
// Takes the run out of its stack; a stack left with one member dissolves. False when the run is
// missing or in no stack.
bool leave(QList<Run> &runs, const QUuid &run);
// Names every member of the stack; false when it has none.
bool nameStack(QList<Run> &runs, const QUuid &stack, const std::optional<QString> &name);
// Drops the records of `ids` and dissolves every stack that is left with a single member.
void drop(QList<Run> &runs, const QList<QUuid> &ids);

} // namespace RunRecords
