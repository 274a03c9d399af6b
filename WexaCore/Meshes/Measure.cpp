#include "WexaCore/Meshes/Measure.h"

#include "WexaCore/Support/NumberText.h"

#include <cmath>

namespace {

float dot(const MeasurePoint::Vector &a, const MeasurePoint::Vector &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

QList<PickKind> PickKinds::all()
{
    return {PickKind::point, PickKind::edge, PickKind::face};
}

QString PickKinds::text(PickKind kind)
{
    switch (kind) {
    case PickKind::point:
        return QStringLiteral("point");
    case PickKind::edge:
        return QStringLiteral("edge");
    case PickKind::face:
        break;
    }
    return QStringLiteral("face");
}

std::optional<PickKind> PickKinds::fromText(const QString &text)
{
    for (PickKind kind : all()) {
        if (PickKinds::text(kind) == text)
            return kind;
    }
    return std::nullopt;
}

QList<MeasureUnit> MeasureUnits::all()
{
    return {MeasureUnit::millimetres, MeasureUnit::centimetres};
}

QString MeasureUnits::text(MeasureUnit unit)
{
    return unit == MeasureUnit::centimetres ? QStringLiteral("centimetres")
                                            : QStringLiteral("millimetres");
}

QString MeasureUnits::label(MeasureUnit unit)
{
    return unit == MeasureUnit::centimetres ? QStringLiteral("cm") : QStringLiteral("mm");
}

std::optional<MeasureUnit> MeasureUnits::fromText(const QString &text)
{
    for (MeasureUnit unit : all()) {
        if (MeasureUnits::text(unit) == text)
            return unit;
    }
    return std::nullopt;
}

MeasurePoint::MeasurePoint(Vector position, Vector normal, PickKind kind)
    : position(position)
    , kind(kind)
{
    const float scale = 1.0f / std::sqrt(dot(normal, normal));
    this->normal = {normal[0] * scale, normal[1] * scale, normal[2] * scale};
}

namespace Measure {

MeasureResult between(const MeasurePoint &a, const MeasurePoint &b)
{
    const MeasurePoint::Vector d {b.position[0] - a.position[0], b.position[1] - a.position[1],
        b.position[2] - a.position[2]};
    if (a.kind == PickKind::face && b.kind == PickKind::face
        && std::fabs(dot(a.normal, b.normal)) >= 0.995f) {
        return {double(std::fabs(dot(a.normal, d))), true, a.kind, b.kind};
    }
    return {double(std::sqrt(dot(d, d))), false, a.kind, b.kind};
}

QString format(double millimetres, MeasureUnit unit)
{
    if (unit == MeasureUnit::centimetres)
        return NumberText::fixed(millimetres / 10, 2) + QStringLiteral(" cm");
    return NumberText::fixed(millimetres, 1) + QStringLiteral(" mm");
}

} // namespace Measure
