#include "WexaCore/Library/PreviewSlot.h"

namespace PreviewSlot {

QList<Run> replaced(const QList<Run> &runs, const std::optional<QUuid> &except)
{
    QList<Run> result;
    for (const Run &run : runs) {
        if (run.id != except && run.preview && !run.pinned && !run.imported)
            result.append(run);
    }
    return result;
}

} // namespace PreviewSlot
