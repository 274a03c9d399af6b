#pragma once

#include "WexaCore/Meshes/MeasurePoint.h"
#include "WexaCore/Meshes/RGB.h"
#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Stage/SceneLines.h"

#include <QList>

#include <array>
#include <optional>
#include <vector>

// The marks of the measuring picks, in scene coordinates like the picks, so they stay where the
// points were picked when the part moves later: a small sphere on each pick and, with exactly
// two picks, the line between them. Drawn with constant lighting in one colour; never picked.
struct MeasureMark
{
    float radius = 0;
    std::vector<std::array<float, 3>> centres;
    std::optional<SceneLines> line;
    RGB colour;

    // The marks of the picks on the mesh in the accent colour. The spheres' radius is 0.6 mm, or
    // 0.7 % of the mesh's largest size where that is more (parts over about 86 mm), so they stay
    // visible on a big part without hiding a small one.
    static MeasureMark of(const QList<MeasurePoint> &picks, const StlMesh &mesh, RGB accent);

    friend bool operator==(const MeasureMark &, const MeasureMark &) = default;
};
