#include "WexaCore/Meshes/Measure.h"

#include "WexaCore/Support/NumberText.h"

#include <cmath>

namespace Measure {

MeasureResult between(const MeasurePoint &a, const MeasurePoint &b)
{
    const MeasurePoint::Vector d {b.position[0] - a.position[0], b.position[1] - a.position[1],
        b.position[2] - a.position[2]};
    if (a.kind == PickKind::face && b.kind == PickKind::face
        && std::fabs(MeasurePoint::dot(a.normal, b.normal)) >= 0.995f) {
        return {double(std::fabs(MeasurePoint::dot(a.normal, d))), true, a.kind, b.kind};
    }
    return {double(std::sqrt(MeasurePoint::dot(d, d))), false, a.kind, b.kind};
}

QString format(double millimetres, MeasureUnit unit)
{
    if (unit == MeasureUnit::centimetres)
        return NumberText::fixed(millimetres / 10, 2) + QStringLiteral(" cm");
    return NumberText::fixed(millimetres, 1) + QStringLiteral(" mm");
}

} // namespace Measure
