#pragma once

#include "WexaCore/Scripts/ParamKind.h"

// The positions of a parameter's slider. A script writes a slider's range freely, so the range
// may be empty, reversed or without a usable step; every such range still gives a scale that
// never divides by zero: a step of zero or less is replaced by a hundredth of the span, and a
// span that is not positive gives a scale without positions, whose slider stands still at the
// lower bound while the number beside it stays editable.
struct SliderScale
{
    // More positions than this would overflow what a slider can hold usefully; such a scale
    // spreads this many positions over the span instead.
    static constexpr int mostPositions = 100000;
    static constexpr int positionsWithoutStep = 100;

    double lower = 0;
    double upper = 0;
    // The distance between two positions; positive whenever there are positions.
    double step = 0;
    // The highest position; 0 when the slider cannot move.
    int positions = 0;

    // The slider runs from min to min + step when that reaches max, else to max, in steps.
    static SliderScale of(const ParamKind::Range &range);

    bool movable() const { return positions > 0; }
    // The number a position stands for, the position clamped to the scale.
    double value(int position) const;
    // The nearest position of a number, clamped; 0 for a number that is not finite.
    int position(double value) const;

    friend bool operator==(const SliderScale &, const SliderScale &) = default;
};
