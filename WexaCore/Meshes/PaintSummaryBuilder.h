#pragma once

#include "WexaCore/Meshes/PaintSummary.h"

#include <optional>
#include <vector>

class MeshColours;
class StlMesh;

// Describes a build's solids and colours for the agent. Never fails; pure, safe on any thread.
namespace PaintSummaryBuilder {

// `solids` as PaintRegions::solids() gives them. A listed triangle past the mesh counts towards
// its solid's triangles but adds nothing to its box or colour.
PaintSummary summary(const StlMesh &mesh, const std::optional<MeshColours> &colours,
    const std::vector<std::vector<qint64>> &solids);

} // namespace PaintSummaryBuilder
