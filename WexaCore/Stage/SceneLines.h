#pragma once

#include "WexaCore/Meshes/RGB.h"

#include <array>
#include <vector>

// Line segments in one colour: each consecutive pair of points is one segment. Drawn with
// constant lighting, on both sides, without writing depth.
struct SceneLines
{
    std::vector<std::array<float, 3>> points;
    RGB colour;

    friend bool operator==(const SceneLines &, const SceneLines &) = default;
};
