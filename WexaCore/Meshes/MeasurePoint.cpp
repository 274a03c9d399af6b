#include "WexaCore/Meshes/MeasurePoint.h"

#include <cmath>

MeasurePoint::MeasurePoint(Vector position, Vector normal, PickKind kind)
    : position(position)
    , kind(kind)
{
    const float scale = 1.0f / std::sqrt(dot(normal, normal));
    this->normal = {normal[0] * scale, normal[1] * scale, normal[2] * scale};
}
