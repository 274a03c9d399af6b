#pragma once

#include <QStringView>

// The order a file browser shows names in: case-insensitive, runs of digits compared by their
// numeric value ("Set 2" before "Set 10"). It does not depend on the locale, so it holds under
// the C locale too, where QCollator's numeric mode does nothing.
namespace NaturalOrder {

// Negative, zero or positive like a three-way comparison. Zero only for names that differ at
// most in case and leading zeros; callers break such ties themselves.
int compare(QStringView a, QStringView b);

inline bool lessThan(QStringView a, QStringView b)
{
    return compare(a, b) < 0;
}

} // namespace NaturalOrder
