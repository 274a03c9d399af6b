#pragma once

// A stage scene holding just a part, as the scene builder leaves it (the mesh's box centred over
// the origin in x and y, its bottom on z = 0), and what the gizmo tests read back from it.

#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Stage/StageScene.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace PlacedPart {

inline StageScene scene(const StlMesh &mesh)
{
    StageScene scene;
    scene.mesh = std::make_shared<const StlMesh>(mesh);
    scene.meshOffset = {
        -(mesh.min()[0] + mesh.max()[0]) / 2, -(mesh.min()[1] + mesh.max()[1]) / 2, -mesh.min()[2]};
    return scene;
}

// The height of the shown part's lowest vertex in model coordinates (inside "world").
inline double lowest(const StageScene &scene)
{
    const Mat4 toModel = scene.part * Mat4::translation(scene.meshOffset);
    const std::vector<float> &p = scene.mesh->positions();
    double low = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i + 2 < p.size(); i += 3)
        low = std::min(low, toModel.map({p[i], p[i + 1], p[i + 2]}).z);
    return low;
}

} // namespace PlacedPart
