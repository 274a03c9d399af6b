#pragma once

#include "WexaCore/Meshes/RGB.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace MeshScene {

// One drawn element of the part: the triangles that share a colour, in ascending order.
struct ColourGroup
{
    // Nothing means the default part colour.
    std::optional<RGB> colour;
    std::vector<quint32> triangles;

    friend bool operator==(const ColourGroup &, const ColourGroup &) = default;
};

} // namespace MeshScene
