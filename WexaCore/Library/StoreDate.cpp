#include "WexaCore/Library/StoreDate.h"

#include "WexaCore/Library/RunStoreError.h"

#include <QTimeZone>

#include <cmath>

namespace StoreDate {

namespace {

// 2001-01-01 00:00:00 UTC in milliseconds since 1970.
constexpr qint64 referenceMilliseconds = 978'307'200'000;
// Far beyond any build date, and well inside what a 64-bit count of milliseconds holds.
constexpr double maxSeconds = 1e13;

} // namespace

double seconds(const QDateTime &date)
{
    if (!date.isValid())
        throw RunStoreError(QStringLiteral("Cannot store a build without a valid date."));
    return double(date.toMSecsSinceEpoch() - referenceMilliseconds) / 1000.0;
}

std::optional<QDateTime> date(double seconds)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) > maxSeconds)
        return std::nullopt;
    const auto milliseconds = qint64(std::llround(seconds * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(milliseconds + referenceMilliseconds, QTimeZone::utc());
}

} // namespace StoreDate
