#pragma once

#include "WexaCore/Meshes/MeshColours.h"
#include "WexaCore/Meshes/StlMesh.h"

#include <memory>
#include <optional>

class RunStore;
struct Run;

// A kept build's stored mesh with its colours for that triangle count, as the stage shows it.
// Restoring a build, Quick Look and the end of a batch read it the same way.
struct KeptMesh
{
    std::shared_ptr<const StlMesh> mesh;
    std::optional<MeshColours> colours;

    // Reads the run's stored mesh and colours; neither on any failure (a missing, unreadable or
    // broken file). Touches no window state, so it runs on the thread pool.
    static KeptMesh read(const RunStore &store, const Run &run);
};
