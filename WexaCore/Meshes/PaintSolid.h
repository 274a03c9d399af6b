#pragma once

#include "WexaCore/Meshes/RGB.h"

#include <QJsonObject>

#include <array>
#include <optional>

// One connected solid of a build as the agent is told about it: its place in the list of
// solids, its triangle count, the size and centre of its bounding box (mm), and the colour shown
// on most of its triangles.
struct PaintSolid
{
    qint64 index = 0;
    qint64 triangles = 0;
    std::array<double, 3> size {};
    std::array<double, 3> centre {};
    std::optional<RGB> colour;

    friend bool operator==(const PaintSolid &, const PaintSolid &) = default;
};
