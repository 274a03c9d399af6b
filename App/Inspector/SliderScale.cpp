#include "App/Inspector/SliderScale.h"

#include <algorithm>
#include <cmath>

SliderScale SliderScale::of(const ParamKind::Range &range)
{
    SliderScale scale;
    scale.lower = range.min;
    scale.upper = range.min + range.step >= range.max ? range.min + range.step : range.max;
    const double span = scale.upper - scale.lower;
    if (!std::isfinite(span) || !(span > 0)) {
        scale.upper = scale.lower;
        return scale;
    }
    double step
        = std::isfinite(range.step) && range.step > 0 ? range.step : span / positionsWithoutStep;
    // A step that does not divide the span ends on the last whole step below the upper bound;
    // the small allowance keeps a step that divides it exactly from losing its last position
    // to rounding (0.3 / 0.1 is 2.9999999999999996).
    double count = std::floor(span / step + 1e-9);
    if (!(count >= 1)) {
        count = 1;
        step = span;
    } else if (count > mostPositions) {
        count = mostPositions;
        step = span / mostPositions;
    }
    scale.step = step;
    scale.positions = int(count);
    return scale;
}

double SliderScale::value(int position) const
{
    return lower + std::clamp(position, 0, positions) * step;
}

int SliderScale::position(double value) const
{
    if (!movable() || !std::isfinite(value))
        return 0;
    const double steps = std::round((value - lower) / step);
    return int(std::clamp(steps, 0.0, double(positions)));
}
