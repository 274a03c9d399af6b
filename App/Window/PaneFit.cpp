#include "App/Window/PaneFit.h"

#include <algorithm>

namespace PaneFit {

QList<int> fit(int room, int stageMinimum, const QList<Want> &panes)
{
    QList<int> sizes;
    qint64 wanted = stageMinimum;
    qint64 slack = 0;
    for (const Want &pane : panes) {
        const int size = std::max(pane.size, pane.minimum);
        sizes.append(size);
        wanted += size;
        slack += size - pane.minimum;
    }
    const qint64 excess = wanted - room;
    if (excess <= 0 || slack == 0)
        return sizes;
    // Each pane gives its share of the excess, rounded up, so the stage is never left short by
    // rounding; no pane gives more than it has above its minimum.
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const qint64 spare = sizes[i] - panes[i].minimum;
        const qint64 share = std::min(spare, (excess * spare + slack - 1) / slack);
        sizes[i] -= static_cast<int>(share);
    }
    return sizes;
}

} // namespace PaneFit
