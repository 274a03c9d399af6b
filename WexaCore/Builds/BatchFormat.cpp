#include "WexaCore/Builds/BatchFormat.h"

#include <algorithm>
#include <cmath>

QString BatchFormat::clock(double seconds)
{
    // Anything beyond a century reads as that: callers pass elapsed and estimated times only.
    const double bounded = std::isnan(seconds) || seconds < 0 ? 0 : std::min(seconds, 3.2e9);
    const qint64 s = qint64(std::round(bounded));
    const auto two = [](qint64 n) { return QString::number(n).rightJustified(2, u'0'); };
    if (s < 3600)
        return QString::number(s / 60) + u':' + two(s % 60);
    return QString::number(s / 3600) + u':' + two((s % 3600) / 60) + u':' + two(s % 60);
}
