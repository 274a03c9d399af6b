#include "WexaCore/Library/RunRecords.h"

#include <algorithm>

namespace {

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

Run *RunRecords::find(QList<Run> &runs, const QUuid &id)
{
    const auto it
        = std::find_if(runs.begin(), runs.end(), [&id](const Run &run) { return run.id == id; });
    return it == runs.end() ? nullptr : &*it;
}

std::optional<QUuid> RunRecords::join(QList<Run> &runs, const QUuid &moving, const QUuid &target)
{
    const Run *storedMoving = find(runs, moving);
    const Run *storedTarget = find(runs, target);
    if (!storedMoving || !storedTarget)
        return std::nullopt;

    const std::optional<QUuid> movingStack = storedMoving->stack;
    const std::optional<QUuid> targetStack = storedTarget->stack;
    const QUuid stackId = targetStack ? *targetStack
        : movingStack                 ? *movingStack
                                      : QUuid::createUuid();
    const std::optional<QString> stackName
        = storedTarget->stackName ? storedTarget->stackName : storedMoving->stackName;
    for (Run &run : runs) {
        const bool joins = run.id == moving || run.id == target
            || (movingStack && run.stack == movingStack)
            || (targetStack && run.stack == targetStack);
        if (joins) {
            run.stack = stackId;
            run.stackName = stackName;
        }
    }
    return stackId;
}

bool RunRecords::leave(QList<Run> &runs, const QUuid &run)
{
    Run *stored = find(runs, run);
    if (!stored || !stored->stack)
        return false;
    const QUuid stack = *stored->stack;
    stored->stack.reset();
    stored->stackName.reset();
    if (membersOf(runs, stack) < 2)
        clearStack(runs, stack);
    return true;
}

bool RunRecords::nameStack(QList<Run> &runs, const QUuid &stack, const std::optional<QString> &name)
{
    if (membersOf(runs, stack) == 0)
        return false;
    for (Run &run : runs) {
        if (run.stack == stack)
            run.stackName = name;
    }
    return true;
}

void RunRecords::drop(QList<Run> &runs, const QList<QUuid> &ids)
{
    QList<QUuid> stacks;
    for (const Run &run : runs) {
        if (ids.contains(run.id) && run.stack)
            stacks.append(*run.stack);
    }
    runs.removeIf([&ids](const Run &run) { return ids.contains(run.id); });
    for (const QUuid &stack : stacks) {
        if (membersOf(runs, stack) < 2)
            clearStack(runs, stack);
    }
}
