#pragma once

#include <QDateTime>

#include <optional>

// How far the running batch is, for the batch overlay.
struct BatchProgress
{
    // Builds finished so far, of `total` in the plan.
    int done = 0;
    int total = 0;
    QDateTime started;
    // Seconds expected per build; none while no full build of the script is known.
    std::optional<double> estimate;
    // The user asked to cancel and the batch has not ended yet.
    bool cancelling = false;

    friend bool operator==(const BatchProgress &, const BatchProgress &) = default;
};
