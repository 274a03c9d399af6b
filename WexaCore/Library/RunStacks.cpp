// The changes of the store that group and label runs, and the move of a whole history.

#include "WexaCore/Library/RunStore.h"

#include "WexaCore/Library/BuildName.h"
#include "WexaCore/Library/HistoryLock.h"
#include "WexaCore/Library/RunIndex.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <exception>

namespace {

Run *find(QList<Run> &runs, const QUuid &id)
{
    const auto it
        = std::find_if(runs.begin(), runs.end(), [&id](const Run &run) { return run.id == id; });
    return it == runs.end() ? nullptr : &*it;
}

qsizetype membersOf(const QList<Run> &runs, const QUuid &stack)
{
    return std::count_if(
        runs.begin(), runs.end(), [&stack](const Run &run) { return run.stack == stack; });
}

void clearStack(QList<Run> &runs, const QUuid &stack)
{
    for (Run &run : runs) {
        if (run.stack == stack) {
            run.stack.reset();
            run.stackName.reset();
        }
    }
}

} // namespace

std::optional<QUuid> RunStore::stack(const Run &moving, const Run &target) const
{
    if (moving.scriptPath != target.scriptPath || moving.id == target.id)
        return target.stack;
    const HistoryLock lock(lockPath(target.scriptPath));
    RunIndex::Contents read = RunIndex::read(indexPath(target.scriptPath));
    const Run *storedMoving = find(read.runs, moving.id);
    const Run *storedTarget = find(read.runs, target.id);
    if (!storedMoving || !storedTarget)
        return std::nullopt;

    const std::optional<QUuid> movingStack = storedMoving->stack;
    const std::optional<QUuid> targetStack = storedTarget->stack;
    const QUuid stackId = targetStack ? *targetStack
        : movingStack                 ? *movingStack
                                      : QUuid::createUuid();
    const std::optional<QString> stackName
        = storedTarget->stackName ? storedTarget->stackName : storedMoving->stackName;
    for (Run &run : read.runs) {
        const bool joins = run.id == moving.id || run.id == target.id
            || (movingStack && run.stack == movingStack)
            || (targetStack && run.stack == targetStack);
        if (joins) {
            run.stack = stackId;
            run.stackName = stackName;
        }
    }
    commit(historyFolder(target.scriptPath), read, read.runs);
    return stackId;
}

void RunStore::unstack(const Run &run) const
{
    const HistoryLock lock(lockPath(run.scriptPath));
    RunIndex::Contents read = RunIndex::read(indexPath(run.scriptPath));
    Run *stored = find(read.runs, run.id);
    if (!stored || !stored->stack)
        return;
    const QUuid stack = *stored->stack;
    stored->stack.reset();
    stored->stackName.reset();
    if (membersOf(read.runs, stack) < 2)
        clearStack(read.runs, stack);
    commit(historyFolder(run.scriptPath), read, read.runs);
}

void RunStore::renameStack(
    const QUuid &stack, const QString &scriptPath, const QString &typed) const
{
    const HistoryLock lock(lockPath(scriptPath));
    RunIndex::Contents read = RunIndex::read(indexPath(scriptPath));
    if (membersOf(read.runs, stack) == 0)
        return;
    const std::optional<QString> name = BuildName::cleaned(typed);
    for (Run &run : read.runs) {
        if (run.stack == stack)
            run.stackName = name;
    }
    commit(historyFolder(scriptPath), read, read.runs);
}

void RunStore::changeRecord(const Run &run, const std::function<bool(Run &)> &change) const
{
    const HistoryLock lock(lockPath(run.scriptPath));
    RunIndex::Contents read = RunIndex::read(indexPath(run.scriptPath));
    Run *stored = find(read.runs, run.id);
    if (!stored || !change(*stored))
        return;
    commit(historyFolder(run.scriptPath), read, read.runs);
}

void RunStore::rename(const Run &run, const QString &typed) const
{
    changeRecord(run, [name = BuildName::cleaned(typed)](Run &stored) {
        stored.name = name;
        return true;
    });
}

void RunStore::setNote(const Run &run, const QString &typed) const
{
    const QString note = typed.trimmed();
    changeRecord(run, [&note](Run &stored) {
        stored.note = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
        return true;
    });
}

void RunStore::setPinned(const Run &run, bool pinned) const
{
    changeRecord(run, [pinned](Run &stored) {
        if (stored.pinned == pinned)
            return false;
        stored.pinned = pinned;
        return true;
    });
}

void RunStore::addExport(const Run &run, const ExportRecord &record) const
{
    changeRecord(run, [&record](Run &stored) {
        stored.exports.append(record);
        return true;
    });
}

bool RunStore::moveHistory(const QString &from, const QString &to) const
{
    if (from == to || key(from) == key(to))
        return false;
    const QString oldFolder = historyFolder(from);
    const QString newFolder = historyFolder(to);
    try {
        // Both histories are held, always in the same order, so two moves cannot deadlock.
        const bool fromFirst = key(from) < key(to);
        const HistoryLock first(lockPath(fromFirst ? from : to));
        const HistoryLock second(lockPath(fromFirst ? to : from));
        if (!QFileInfo(oldFolder).isDir() || QFileInfo::exists(newFolder)
            || QFileInfo(newFolder).isSymLink())
            return false;
        RunIndex::Contents read = RunIndex::read(indexPath(from));
        if (read.state == RunIndex::Contents::State::refused
            || !QDir().rename(oldFolder, newFolder))
            return false;
        try {
            for (Run &run : read.runs)
                run.scriptPath = to;
            commit(newFolder, read, read.runs);
            return true;
        } catch (const std::exception &) {
            QDir().rename(newFolder, oldFolder);
            return false;
        }
    } catch (const std::exception &) {
        return false;
    }
}
