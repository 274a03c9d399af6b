#pragma once

#include "WexaCore/Printing/FitResult.h"

#include <QList>
#include <QString>

#include <array>

// The bed fit check: compares a part's size with a bed along the bed's own axes (the part is not
// turned). Pure functions, safe on any thread; nothing fails.
namespace FitCheck {

// MakerWorld's arrange limit in millimetres, width then depth.
inline constexpr std::array<double, 2> wexaCeiling {240, 235};

// Sizes and beds are width, depth and height in millimetres. An axis is compared only when both
// have it and the bed's value is above 0; a difference that is not a number counts as no excess.
// With `wexaLimit` the part alone (never its height, never the bed) is held against the arrange
// limit.
FitResult check(const QList<double> &size, const QList<double> &bed, bool wexaLimit);

// A length by which a part is too large, for the user: a whole number without a decimal point
// ("44"), else rounded up to the next tenth ("0.04" gives "0.1"), so a part that is refused
// never reads as over by 0.0 mm. Writing is independent of the locale; an infinite length is "∞".
QString excessText(double millimetres);

} // namespace FitCheck
