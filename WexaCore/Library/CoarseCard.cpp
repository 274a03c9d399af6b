#include "WexaCore/Library/CoarseCard.h"

namespace CoarseCard {

QList<Run> replaced(
    const ParamValues &values, const QList<Run> &runs, const std::optional<QUuid> &except)
{
    QList<Run> result;
    for (const Run &run : runs) {
        if (run.id == except || run.isExported())
            continue;
        if ((run.preview && !run.pinned) || (run.imported && run.hasValues(values)))
            result.append(run);
    }
    return result;
}

} // namespace CoarseCard
