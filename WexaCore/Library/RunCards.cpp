#include "WexaCore/Library/RunCards.h"

#include <QHash>

namespace RunCards {

namespace {

QString cardId(QLatin1String kind, const QUuid &id)
{
    return kind + id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

QList<BuildCard> cards(const QList<Run> &runs)
{
    // Each stack's members in one pass, in list order, so a history of many stacks is not read
    // again for each of them.
    QHash<QUuid, QList<Run>> stacks;
    for (const Run &run : runs) {
        if (run.stack)
            stacks[*run.stack].append(run);
    }
    QList<BuildCard> result;
    result.reserve(runs.size());
    for (const Run &run : runs) {
        if (!run.stack) {
            result.append({cardId(QLatin1String("run:"), run.id), {run}, std::nullopt});
            continue;
        }
        // Taken at the first member, so the stack stands once.
        const auto members = stacks.find(*run.stack);
        if (members == stacks.end())
            continue;
        result.append(
            {cardId(QLatin1String("stack:"), *run.stack), std::move(*members), run.stack});
        stacks.erase(members);
    }
    return result;
}

} // namespace RunCards
