#pragma once

#include "WexaCore/Meshes/MeshColours.h"
#include "WexaCore/Meshes/StlMesh.h"

#include <memory>
#include <optional>

class RunStore;
struct Run;

// Reading a kept build back for the stage and Quick Look. Safe on any thread; meant for the pool.
namespace KeptBuild {

struct Loaded
{
    // None when the stored mesh is missing or is not a readable STL file.
    std::shared_ptr<const StlMesh> mesh;
    // None without a colour file that fits the mesh, or without a mesh.
    std::optional<MeshColours> colours;
};

// The build's stored mesh and its colours for that triangle count. Never throws.
Loaded load(const RunStore &store, const Run &run);

} // namespace KeptBuild
