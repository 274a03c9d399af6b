/*
 * Derives elapsed and remaining seconds from a progress record and a moment the caller passes in.
 */
#include "App/History/BatchTimes.h"

#include <algorithm>
#include <cmath>

BatchTimes BatchTimes::at(const BatchProgress &progress, const QDateTime &now)
{
    BatchTimes times;
    const double elapsed = double(progress.started.msecsTo(now)) / 1000.0;
    times.elapsed = std::isfinite(elapsed) && elapsed > 0 ? elapsed : 0;
    std::optional<double> perPiece = progress.estimate;
    // With 3 of 10 builds done after 60 s the pace is 20 s, so 140 s are left.
    if (progress.done > 0)
        perPiece = times.elapsed / progress.done;
    if (perPiece && std::isfinite(*perPiece))
        times.left = std::max(0.0, *perPiece * (progress.total - progress.done));
    return times;
}
