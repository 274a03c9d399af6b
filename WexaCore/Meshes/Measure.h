#pragma once

#include "WexaCore/Meshes/MeasurePoint.h"
#include "WexaCore/Meshes/MeasureUnit.h"

#include <QString>

// The distance between two picks: `planes` when it is the gap between two parallel faces.
struct MeasureResult
{
    double millimetres = 0;
    bool planes = false;
    PickKind a = PickKind::point;
    PickKind b = PickKind::point;

    friend bool operator==(const MeasureResult &, const MeasureResult &) = default;
};

// The two calculations of the measure tool. Pure functions, safe on any thread.
namespace Measure {

// Two face picks whose normals are within about 5.7 degrees of parallel give the gap between
// their planes along the first normal; anything else the straight distance.
MeasureResult between(const MeasurePoint &a, const MeasurePoint &b);

// "12.3 mm" or "1.23 cm", with a point as decimal separator whatever the locale.
QString format(double millimetres, MeasureUnit unit);

} // namespace Measure
