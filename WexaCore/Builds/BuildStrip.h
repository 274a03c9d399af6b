#pragma once

// The history strip's card layout, in points.
namespace BuildStrip {

inline constexpr double labelHeight = 18;
inline constexpr double bottomPadding = 8;
inline constexpr double minimumSide = 40;

// The side of a card's square thumbnail for the strip's row height.
double thumbSide(double rowHeight);

} // namespace BuildStrip
