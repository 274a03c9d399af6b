#pragma once

#include "App/Studio/BatchProgress.h"

#include <QDateTime>

#include <optional>

// The clocks of a running batch at one moment: the time since it started and the time its
// remaining builds are expected to take. Until the first build is done the expectation is the
// progress record's estimate; from then on it is the batch's own pace.
struct BatchTimes
{
    // Seconds, never negative: a clock set back behind the start reads 0.
    double elapsed = 0;
    // Seconds, never negative; none while nothing is known to estimate from.
    std::optional<double> left;

    static BatchTimes at(const BatchProgress &progress, const QDateTime &now);

    friend bool operator==(const BatchTimes &, const BatchTimes &) = default;
};
