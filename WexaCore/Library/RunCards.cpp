#include "WexaCore/Library/RunCards.h"

#include <QSet>

namespace RunCards {

QList<BuildCard> cards(const QList<Run> &runs)
{
    QList<BuildCard> result;
    QSet<QUuid> placed;
    for (const Run &run : runs) {
        if (!run.stack) {
            result.append({QStringLiteral("run:") + run.id.toString(QUuid::WithoutBraces).toUpper(),
                {run}, std::nullopt});
            continue;
        }
        const QUuid stack = *run.stack;
        if (placed.contains(stack))
            continue;
        placed.insert(stack);
        QList<Run> members;
        for (const Run &member : runs) {
            if (member.stack == stack)
                members.append(member);
        }
        result.append({QStringLiteral("stack:") + stack.toString(QUuid::WithoutBraces).toUpper(),
            members, stack});
    }
    return result;
}

} // namespace RunCards
